// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixput/options.h"

#include <string.h>
#include <strings.h>

#include "base/decimal.h"

const char MIXPUT_USAGE[] = "usage: mixput --cdrom=SOURCE OUTPUT.cue|OUTPUT.iso BLOCK=NEW.MIX [BLOCK=NEW.MIX ...]\n";

const char MIXPUT_HELP[] = "usage: mixput --cdrom=SOURCE OUTPUT.cue|OUTPUT.iso BLOCK=NEW.MIX [BLOCK=NEW.MIX ...]\n"
                           "Writes a copy of the disc SOURCE as one CUE sheet and one BIN file (an ISO\n"
                           "file for a disc of one 2048-byte data track, which OUTPUT.iso writes alone)\n"
                           "in which the movie stream at each BLOCK is that of NEW.MIX.\n"
                           "\n"
                           "  --cdrom=SOURCE   the disc image: a cue sheet, a CHD, a CloneCD .ccd (its .sub\n"
                           "                   is not copied), a cdrdao .toc, a Nero .nrg or an ISO image;\n"
                           "                   drives are refused\n"
                           "  --force          write over an existing OUTPUT and its BIN file\n"
                           "  --help           print this help and exit\n"
                           "  --version        print the version and exit\n"
                           "\n"
                           "BLOCK is the stream's first sector, as given to tammix. The movie there is\n"
                           "found as tammix --scan finds movies, and NEW.MIX must have its frame count\n"
                           "and sound (mono or stereo, bytes a frame; mixencode --like= the original's\n"
                           "MIX file makes one); the new stream must fit in the sectors it took, and the\n"
                           "bytes after the original's end keep theirs. Changed sectors get their EDC\n"
                           "and parity anew; every other sector is copied byte for byte. OUTPUT is\n"
                           "written under a temporary name and takes its name only once every movie\n"
                           "reads back from it as NEW.MIX holds it.\n"
                           "Exit status: 0 when OUTPUT is written; 1 when nothing is written.\n";

namespace {

bool take_movie(const char* arg, PutOptions* o, std::string* why)
{
    const char* equals = strchr(arg, '=');
    PutMovie movie;
    uint32_t block = 0;
    if (equals == nullptr || equals == arg ||
        !read_whole_number(std::string(arg, static_cast<size_t>(equals - arg)).c_str(), uint32_t{INT32_MAX}, &block)) {
        *why = std::string("'") + arg + "' is not BLOCK=NEW.MIX (BLOCK a sector number, 0 or more)";
        return false;
    }
    movie.block = static_cast<int32_t>(block);
    movie.mix = equals + 1;
    if (movie.mix.empty()) {
        *why = std::string("'") + arg + "' names no MIX file";
        return false;
    }
    o->movies.push_back(movie);
    return true;
}

}  // namespace

PutParse parse_put_options(int argc, char** argv, PutOptions* o, std::string* why)
{
    bool options_over = false;
    bool have_source = false;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (!options_over && strcmp(arg, "--") == 0) {
            options_over = true;
        } else if (!options_over && strcmp(arg, "--help") == 0) {
            return PutParse::help;
        } else if (!options_over && strcmp(arg, "--version") == 0) {
            return PutParse::version;
        } else if (!options_over && strcmp(arg, "--force") == 0) {
            o->force = true;
        } else if (!options_over && strncmp(arg, "--cdrom=", 8) == 0) {
            o->source = arg + 8;
            have_source = !o->source.empty();
        } else if (!options_over && arg[0] == '-' && arg[1] != '\0') {
            *why = std::string("unknown option '") + arg + "'";
            return PutParse::error;
        } else if (o->output.empty()) {
            o->output = arg;
        } else if (!take_movie(arg, o, why)) {
            return PutParse::error;
        }
    }
    if (!have_source) {
        *why = "no disc image given (--cdrom=SOURCE)";
        return PutParse::error;
    }
    if (o->output.empty() || o->movies.empty()) {
        *why = o->output.empty() ? "no OUTPUT.cue or OUTPUT.iso given" : "no BLOCK=NEW.MIX given";
        return PutParse::error;
    }
    const size_t n = o->output.size();
    if (n < 5 ||
        (strcasecmp(o->output.c_str() + n - 4, ".cue") != 0 && strcasecmp(o->output.c_str() + n - 4, ".iso") != 0)) {
        *why =
            "OUTPUT must be a cue sheet's name, ending in .cue, or an ISO image's, ending in .iso: '" + o->output + "'";
        return PutParse::error;
    }
    return PutParse::run;
}
