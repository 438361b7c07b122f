#pragma once

#include "cli/say_error.h"
#include "cli/say_options.h"

/**
 * What tessavo-say does once its command line is read: lists the voices,
 * speaks the text aloud, or writes it into files. Throws SayError for what
 * ends it early.
 */
namespace say {

ExitStatus Say(const SayOptions& options);

}  // namespace say
