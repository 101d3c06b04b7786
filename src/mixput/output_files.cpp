// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixput/output_files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <vector>

#include "interrupts/interrupts.h"

namespace {

// What exit removes: the folder of the run's files while they are drafts.
OutputFiles* pending;

void remove_pending()
{
    if (pending != nullptr) {
        output_files_abandon(pending);
    }
}

std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool move_into_place(const std::string& from, const std::string& to, bool force, std::string* why)
{
    const int flags = force ? 0 : RENAME_NOREPLACE;
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), static_cast<unsigned>(flags)) != 0) {
        *why = "cannot write '" + to + "': " + strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

std::string base_name(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool names_iso_image(const std::string& output)
{
    const size_t n = output.size();
    return n > 4 && strcasecmp(output.c_str() + n - 4, ".iso") == 0;
}

OutputFiles name_output_files(const std::string& output, bool iso)
{
    OutputFiles files;
    if (names_iso_image(output)) {
        files.data = output;
        return files;
    }
    files.cue = output;
    files.data = output.substr(0, output.size() - 4) + (iso ? ".iso" : ".bin");
    return files;
}

bool output_files_begin(OutputFiles* files, std::string* why)
{
    std::string pattern = folder_of(files->data) + "/.mixput-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // Made and tracked in one step: a signal from now on removes the folder
    // and what it holds before the process dies of it.
    interrupts_clean_up_run("mixput");
    interrupts_hold();
    if (mkdtemp(name.data()) == nullptr) {
        interrupts_let_go();
        *why = "cannot make a folder beside '" + files->data + "': " + strerror(errno);
        return false;
    }
    files->folder = name.data();
    files->cue_draft = files->cue.empty() ? "" : files->folder + "/" + base_name(files->cue);
    files->data_draft = files->folder + "/" + base_name(files->data);
    const char* drafts[] = {files->cue_draft.c_str(), files->data_draft.c_str()};
    interrupts_track_folder(files->folder.c_str(), drafts, 2);
    interrupts_let_go();
    if (pending == nullptr) {
        atexit(remove_pending);
    }
    pending = files;
    return true;
}

bool output_files_commit(OutputFiles* files, bool force, std::string* why)
{
    // A signal waits while the files move: it never finds the data file
    // under its name without its sheet.
    interrupts_hold();
    if (!move_into_place(files->data_draft, files->data, force, why)) {
        interrupts_let_go();
        return false;
    }
    if (!files->cue.empty() && !move_into_place(files->cue_draft, files->cue, force, why)) {
        unlink(files->data.c_str());  // a data file without its sheet is no copy of the disc
        interrupts_let_go();
        return false;
    }
    rmdir(files->folder.c_str());
    interrupts_forget_file(files->folder.c_str());
    interrupts_let_go();
    files->folder.clear();
    pending = nullptr;
    return true;
}

void output_files_abandon(OutputFiles* files)
{
    if (files->folder.empty()) {
        return;
    }
    if (!files->cue_draft.empty()) {
        unlink(files->cue_draft.c_str());
    }
    unlink(files->data_draft.c_str());
    rmdir(files->folder.c_str());
    interrupts_forget_file(files->folder.c_str());
    files->folder.clear();
    pending = nullptr;
}
