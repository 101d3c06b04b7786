// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixput/options.h"

#include <string.h>
#include <strings.h>

#include "base/decimal.h"
#include "base/version.h"

const char MIXPUT_HELP[] = "usage: mixput --cdrom=SOURCE OUTPUT.cue|OUTPUT.iso BLOCK=NEW.MIX [BLOCK=NEW.MIX ...]\n"
                           "Writes a copy of the disc SOURCE as one CUE sheet and one BIN file (an ISO\n"
                           "file for a disc of one 2048-byte data track, which OUTPUT.iso writes alone)\n"
                           "in which the movie stream at each BLOCK is that of NEW.MIX.\n"
                           "\n"
                           "  --cdrom=SOURCE   the disc image (also: --cdrom SOURCE): a cue sheet, a CHD,\n"
                           "                   a CloneCD .ccd (its .sub is not copied), a cdrdao .toc, a\n"
                           "                   Nero .nrg or an ISO image; drives are refused\n"
                           "  --force          write over an existing OUTPUT and its BIN file\n"
                           "  -h, --help       print this help and exit\n"
                           "  -V, --version    print the version and exit\n"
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

// Splits at the first '=', so "1200=a=b.mix" gives block 1200 and the file name "a=b.mix". The
// movie is added to the list only after both halves pass.
bool take_movie(const char* arg, PutOptions* o, std::string* why)
{
    const char* equals = strchr(arg, '=');
    PutMovie movie;
    uint32_t block = 0;
    // The null test must come first, as the pointer difference after it needs a real '='. An empty
    // BLOCK ("=a.mix") is refused too, and the limit of INT32_MAX keeps the cast to int32_t below
    // from changing the number.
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
    // Movies are kept in command-line order; blocks that repeat or descend are taken here as
    // given.
    o->movies.push_back(movie);
    return true;
}

// These ids come back to take_option, which treats every id but FORCE as CDROM: a new option needs
// a branch of its own there.
enum PutOption { CDROM, FORCE };

const OptionSpec OPTIONS[] = {{"cdrom", "SOURCE", CDROM}, {"force", nullptr, FORCE}, {nullptr, nullptr, 0}};

std::string take_option(PutOptions* o, int id, const char* value)
{
    if (id == FORCE) {
        o->force = true;
    } else {
        // Each call overwrites the last, so of several --cdrom options the final one counts. An
        // empty value is stored as well, and read_put_options then refuses it as no disc image
        // given.
        o->source = value;
    }
    return "";
}

}  // namespace

// Lets the shared reader sort options from plain arguments, then checks what it left: the source,
// the number of arguments, each BLOCK=NEW.MIX and last the output's ending. The first check that
// fails decides the message.
CommandLineEnd read_put_options(int argc, char** argv, PutOptions* o)
{
    const CommandLineForm form = {
        "mixput", "mixput (tammix) " TAMMIX_VERSION, OPTIONS, OptionOrder::anywhere, MIXPUT_HELP, nullptr};
    std::vector<const char*> arguments;
    const CommandLineEnd end = read_command_line(
        argc, argv, form, [&](int id, const char* value) { return take_option(o, id, value); }, &arguments);
    // Nothing after this may run once the reader has ended the program's work; the caller returns
    // the status held in `end`.
    if (!end.run) {
        return end;
    }
    if (o->source.empty()) {
        return usage_error("mixput", "no disc image given (--cdrom=SOURCE)");
    }
    // The first plain argument is always taken as OUTPUT, so a lone "1200=A.MIX" counts as the
    // output and the message says that no BLOCK=NEW.MIX was given.
    if (arguments.size() < 2) {
        return usage_error("mixput",
                           arguments.empty() ? "no OUTPUT.cue or OUTPUT.iso given" : "no BLOCK=NEW.MIX given");
    }
    o->output = arguments[0];
    for (size_t i = 1; i < arguments.size(); i++) {
        std::string why;
        if (!take_movie(arguments[i], o, &why)) {
            return usage_error("mixput", why);
        }
    }
    const size_t n = o->output.size();
    // The length test guards the pointer arithmetic after it, which would start before the string
    // for names under 4 characters. Asking for 5 also refuses a bare ".cue", while "a.cue" passes;
    // case does not matter, so "A.CUE" passes too.
    if (n < 5 ||
        (strcasecmp(o->output.c_str() + n - 4, ".cue") != 0 && strcasecmp(o->output.c_str() + n - 4, ".iso") != 0)) {
        return usage_error("mixput",
                           "OUTPUT must be a cue sheet's name, ending in .cue, or an ISO image's, ending in .iso: '" +
                               o->output + "'");
    }
    // Here end.run is still true, which tells main to go on with the filled options.
    return end;
}
