// SPDX-License-Identifier: GPL-3.0-or-later
#include "tammix/batch/collection.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "index/index_page.h"
#include "progress/progress_line.h"
#include "tammix/batch/batch_json.h"
#include "tammix/batch/batch_output.h"
#include "tammix/batch/collection_discs.h"
#include "tammix/batch/convert_all.h"
#include "tammix/batch/source_files.h"
#include "tammix/cdrom_service.h"
#include "tammix/platform/work_lock.h"
#include "tammix/scan/scan_disc.h"

namespace {

// The disc's folder beneath the current one, made where it is missing.
bool enter_folder(const std::string& name, std::string* why)
{
    // A name that exists already is no error, so a later run uses the same folder again. If it is
    // not a folder, chdir below fails and tells so.
    if (mkdir(name.c_str(), 0777) != 0 && errno != EEXIST) {
        *why = "cannot make the folder '" + name + "': " + strerror(errno);
        return false;
    }
    if (chdir(name.c_str()) != 0) {
        *why = "cannot enter the folder '" + name + "': " + strerror(errno);
        return false;
    }
    return true;
}

// Returns the disc's exit status, or -1 when the starting folder cannot be entered again. The
// listing jobs return before any folder is made; only a conversion changes the current folder and
// hands page on to be filled.
int run_disc(const CollectionRequest& request, const CollectionDisc& disc, size_t number, size_t count, int home,
             BatchPage* page)
{
    host_cdrom_select(disc.path.c_str());
    if (request.job == CollectionJob::tracks) {
        return list_tracks();
    }
    if (request.job == CollectionJob::scan) {
        return request.json ? run_batch(BatchRequest{disc.path.c_str(), request.min_frames, false, false, true})
                            : scan_disc(disc.path.c_str(), request.min_frames);
    }
    std::string why;
    if (!enter_folder(disc.folder, &why)) {
        batch_say(why);
        return 1;
    }
    const std::string& path = disc.path;
    host_cdrom_select(path.c_str());
    // The request borrows the path's characters; they belong to disc, which outlives the run.
    BatchRequest batch{path.c_str(), request.min_frames, true, request.force, request.json};
    batch.index = request.index;
    batch.page = page;
    batch.in_collection = true;
    batch.label = "disc " + std::to_string(number) + " of " + std::to_string(count) + ", ";
    const int status = run_batch(batch);
    // Done after every conversion, whatever its status, so that neither the lock nor the label is
    // carried over to the next disc.
    work_lock_release();
    progress_line_set_label("");
    // Goes back by descriptor, so no path has to be looked up. The discs' folders have relative
    // names: without this step the next one would be made inside this one.
    if (fchdir(home) != 0) {
        batch_say(std::string("cannot go back to the current folder: ") + strerror(errno));
        return -1;
    }
    return status;
}

}  // namespace

bool is_collection(const char* source)
{
    // stat follows links, so a link to a folder counts as a folder.
    struct stat info;
    return source != nullptr && stat(source, &info) == 0 && S_ISDIR(info.st_mode);
}

int run_collection(const CollectionRequest& request)
{
    // Found from its full path, each disc is still found from its own
    // output folder.
    char root[PATH_MAX];
    if (realpath(request.folder, root) == nullptr) {
        batch_say(std::string("cannot open '") + request.folder + "': " + strerror(errno));
        return 1;
    }
    std::vector<CollectionDisc> discs;
    std::string why;
    if (!collection_discs(root, &discs, &why)) {
        batch_say(why);
        return 1;
    }
    if (discs.empty()) {
        batch_say(std::string("no disc image in ") + request.folder);
        return 1;
    }
    // Opened before the first disc changes the current folder, and closed on each way out below.
    // O_CLOEXEC keeps it from programs started by exec.
    const int home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (home < 0) {
        batch_say(std::string("cannot open the current folder: ") + strerror(errno));
        return 1;
    }
    const bool text = !request.json;
    bool written = true;
    std::vector<std::string> failed;
    std::vector<std::string> unread;
    IndexRecord page;
    page.title = base_name(root);
    for (size_t i = 0; i < discs.size(); ++i) {
        const CollectionDisc& disc = discs[i];
        BatchPage part;
        part.disc.name = disc.relative;
        part.disc.folder = disc.folder;
        if (text) {
            std::string head = (i == 0 ? "" : "\n") + std::string("== ") + disc.relative;
            if (request.job == CollectionJob::convert) {
                head += " -> " + disc.folder + "/";
            }
            // batch_put stands first, so a later text is still tried after a failed one, while
            // written stays false once it has been false.
            written = batch_put(head + " ==\n") && written;
        }
        // Stays 1 for a disc that is not run, which puts it among the failed ones below.
        int status = 1;
        if (!disc.why.empty()) {
            if (!disc.reported) {
                batch_say("cannot open '" + disc.path + "': " + disc.why);
            }
            // No folder is made for this disc, so the page must not name one.
            part.disc.folder.clear();
            part.disc.warnings.push_back("not a disc tammix reads: " + disc.why);
            // Every disc has its line of JSON, one that could not be read too.
            if (request.json) {
                written = batch_put_json(unreadable_json(disc.path.c_str(), request.min_frames)) && written;
            }
        } else {
            status = run_disc(request, disc, i + 1, discs.size(), home, &part);
        }
        // The current folder is no longer the starting one, so neither further discs nor the page
        // could be put in the right place.
        if (status < 0) {
            close(home);
            return 1;
        }
        // The two lists are apart because a disc may be done, with status 0, and still have
        // sectors that could not be read.
        if (status != 0) {
            failed.push_back(disc.relative);
        }
        if (part.unreadable) {
            unread.push_back(disc.relative);
        }
        page.discs.push_back(part.disc);
    }
    close(home);
    // One page for the whole collection, beside the discs' folders.
    std::string page_why;
    // For the listing jobs the left side is already true and no page is written. The name is
    // relative, so this relies on run_disc having come back to the starting folder.
    const bool paged = request.job != CollectionJob::convert || index_page_write(COLLECTION_PAGE_NAME, page, page_why);
    if (!paged) {
        batch_say(page_why);
    }
    if (text) {
        // With 3 discs of which b.iso failed, this builds "3 discs, 1 not done: b.iso."; if c.iso
        // had unreadable sectors, " With sectors that could not be read: c.iso." follows.
        std::string summary = "\n" + std::to_string(discs.size()) + (discs.size() == 1 ? " disc" : " discs");
        summary += failed.empty() ? ", all of them done." : ", " + std::to_string(failed.size()) + " not done:";
        for (size_t i = 0; i < failed.size(); ++i) {
            summary += (i == 0 ? " " : ", ") + failed[i];
        }
        summary += failed.empty() ? "" : ".";
        // Done, and still not read in full: no summary hides it.
        for (size_t i = 0; i < unread.size(); ++i) {
            summary += (i == 0 ? " With sectors that could not be read: " : ", ") + unread[i];
        }
        written = batch_put(summary + (unread.empty() ? "\n" : ".\n")) && written;
    }
    return batch_finish(written, failed.empty() && paged ? 0 : 1);
}
