// The floor for the program's start-up: a bare Qt Widgets window of the same
// size, built the same way, doing nothing else; with --label, holding one
// label of Chinese text, which brings in what drawing any text costs (the
// font configuration, a CJK font).
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("bare_window"));
    QWidget window;
    window.resize(660, 420);
    window.setWindowTitle(QStringLiteral("Tessavo文本转语音"));
    if (QApplication::arguments().contains(QStringLiteral("--label"))) new QLabel(QStringLiteral("朗读"), &window);
    window.show();
    return QApplication::exec();
}
