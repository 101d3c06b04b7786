// SPDX-License-Identifier: GPL-3.0-or-later
// A disc's part of the index page, drawn from its record and this run's
// outcomes alone, so that a rerun that scans nothing still shows every
// movie: each movie's contact sheet beside its MIX file (MOVIE1.PNG for
// MOVIE1.MIX), drawn where the record has none that is still there as
// drawn, and the warnings a person browsing the collection needs.
#pragma once

#include <string>
#include <vector>

#include "index/index_record.h"
#include "tammix/batch/disc_record.h"
#include "tammix/batch/movie_outcome.h"

// Fills *disc (its name and folder set by the caller) with the record's
// movies, outcomes[i] being what became of movies[i] in this run. Where
// draw is set, a movie converted or verified gets its sheet drawn unless
// the record's is there with its SHA-1; the record's entry then names the
// new one. A sheet that cannot be drawn is a warning on its movie; false,
// with *why (a whole line's reason, of the first), when any could not.
bool disc_page(const std::string& disc_name, DiscRecord* record, const std::vector<MovieOutcome>& outcomes, bool draw,
               IndexDisc* disc, std::string* why);

// "3 sectors of the data could not be read (1200-1201 and 1500): the scan
// cannot tell whether a movie began in one": the disc's warning, for the
// page and the summary alike.
std::string unreadable_warning(const std::vector<SectorRun>& runs);
