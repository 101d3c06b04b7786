// SPDX-License-Identifier: GPL-3.0-or-later
// The lines a batch prints on standard output, and one conversion of it.
#pragma once

#include <string>
#include <vector>

#include "tammix/batch/movie_outcome.h"

// Writes text at once, so that it stands in order with the runs' lines on
// standard error and is not in the buffer when a run is forked. False when
// standard output cannot be written.
bool batch_put(const std::string& text);
// The JSON text of a batch: on standard output at once, or, once
// batch_json_into has named a file, kept until batch_json_close writes it
// there whole (nothing is left under its name by a run that ends before).
bool batch_put_json(const std::string& text);
void batch_json_into(const char* file);
// Status, or 1 with the reason on standard error when the file named could
// not be written.
int batch_json_close(int status);

// One line on standard error, "tammix: TEXT", the progress line cleared
// first.
void batch_say(const std::string& text);

// Status, or 1 with the reason on standard error when output was not written.
int batch_finish(bool written, int status);

// "MOVIE2.MIX (block 513, 15 frames): Completed." for the movie's arguments.
std::string movie_line(const std::vector<std::string>& args, const MovieOutcome& o);
// "2 of 3 movies converted, 1 failed, 0 skipped." and, where a record was
// at hand, how many were verified; then the disc's warning, where it has
// one (the sectors that could not be read).
std::string batch_summary(const std::vector<MovieOutcome>& outcomes, const std::string& warning, bool with_record);

// Converts the movie of args (as candidate_arguments gives them) in a
// process of its own, its progress line behind label; held: the working
// files are this process's.
MovieOutcome convert_movie(const char* source, const std::vector<std::string>& args, const std::string& label,
                           bool held);

// The lines of text, without their line feeds (an empty one kept).
std::vector<std::string> text_lines(const std::string& text);
