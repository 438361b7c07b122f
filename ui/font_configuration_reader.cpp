/*
 * Runs fontconfig's initialisation on a background thread that Wait joins.
 */
#include "ui/font_configuration_reader.h"

#include <fontconfig/fontconfig.h>

FontConfigurationReader::FontConfigurationReader() : reader_([] { FcInit(); }) {}

void FontConfigurationReader::Wait() {
    // A thread already joined is not joinable, so a second call returns at once.
    if (reader_.joinable()) reader_.join();
}
