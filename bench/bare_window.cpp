// The floor for the program's start-up: a bare Qt Widgets window of the same
// size, built the same way, doing nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("bare_window"));
    QWidget window;
    window.resize(660, 420);
    window.setWindowTitle(QStringLiteral("Tessavo文本转语音"));
    window.show();
    return QApplication::exec();
}
