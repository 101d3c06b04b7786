// SPDX-License-Identifier: GPL-3.0-or-later
#include "fake_platform.h"

#include <string.h>

#include <algorithm>

#include "base/cd_service.h"
#include "base/work_buffer.h"
#include "core/run/entry.h"

FakePlatform fake;

struct SysFile {
    std::string name;
    bool writing;
    size_t read_offset;
    size_t write_offset;
};

// Every SysFile not yet closed: a run that ends through sys_exit leaves its
// files open, and they are freed here, as a process end would free them.
// Never destroyed, so that files a test leaves open stay reachable to the
// end of the process and are no leak.
static std::vector<SysFile*>& open_objects = *new std::vector<SysFile*>;

static void free_open_objects()
{
    for (SysFile* file : open_objects) {
        delete file;
    }
    open_objects.clear();
}

void fake_reset()
{
    free_open_objects();
    fake = FakePlatform();
}

void fake_disc_lay(int32_t first_sector, const std::vector<uint8_t>& stream, uint8_t pad_byte)
{
    fake.disc.first_sector = first_sector;
    fake.disc.data = stream;
    while (fake.disc.data.size() % SECTOR_SIZE != 0) {
        fake.disc.data.push_back(pad_byte);
    }
}

void sys_write_stdout(const char* text, size_t length)
{
    fake.out.append(text, length);
}

void sys_exit(int status)
{
    fake.open_names.clear();
    free_open_objects();
    throw ExitCalled{status};
}

static SysFile* open_fake(const char* name, bool writing)
{
    if (writing) {
        fake.files[name] = FakeFile();
    } else if (fake.files.count(name) == 0) {
        return nullptr;
    }
    fake.open_names.push_back(name);
    open_objects.push_back(new SysFile{name, writing, 0, 0});
    return open_objects.back();
}

SysFile* sys_file_create(const char* name)
{
    return open_fake(name, true);
}

SysFile* sys_work_file_create(const char* name)
{
    return open_fake(name, true);
}

SysFile* sys_work_file_open(const char* name)
{
    return open_fake(name, false);
}

SysFile* sys_output_begin(const char* name, uint32_t offset)
{
    if (!fake.place_output || fake.files.count(name) != 0) {
        return nullptr;
    }
    SysFile* file = open_fake(name, true);
    // What the header area must overwrite, every byte of it.
    fake.files[name].bytes.assign(offset, 0xEE);
    file->write_offset = offset;
    fake.placed_offsets.push_back(offset);
    return file;
}

// n bytes at the file's write offset, which moves past them.
static uint8_t* store_at(SysFile* file, size_t n)
{
    std::vector<uint8_t>& bytes = fake.files[file->name].bytes;
    if (bytes.size() < file->write_offset + n) {
        bytes.resize(file->write_offset + n);
    }
    uint8_t* at = bytes.data() + file->write_offset;
    file->write_offset += n;
    return at;
}

void sys_work_file_discard(const char* name)
{
    fake.files.erase(name);
}

// Copies n bytes in at the write offset; none at all into a file still
// empty, whose vector has no storage to point at.
static void put_at(SysFile* file, const uint8_t* bytes, size_t n)
{
    if (n > 0) {
        memcpy(store_at(file, n), bytes, n);
    }
}

bool sys_file_write(SysFile* file, const void* data, size_t n)
{
    FakeFile& target = fake.files[file->name];
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (fake.writes++ == fake.fail_write_at) {
        if (fake.short_write) {
            put_at(file, bytes, n / 2);
        }
        return false;
    }
    put_at(file, bytes, n);
    target.write_sizes.push_back(n);
    return true;
}

uint8_t* sys_file_room(SysFile* file, size_t n)
{
    // A failure here counts as a write's.
    if (fake.writes++ == fake.fail_write_at) {
        return nullptr;
    }
    fake.files[file->name].write_sizes.push_back(n);
    return store_at(file, n);
}

size_t sys_file_read(SysFile* file, void* data, size_t n)
{
    const std::vector<uint8_t>& bytes = fake.files[file->name].bytes;
    size_t left = bytes.size() - std::min(bytes.size(), file->read_offset);
    size_t done = std::min(n, left);
    if (file->name == fake.short_read_name && done > 0) {
        done -= 1;
    }
    memcpy(data, bytes.data() + file->read_offset, done);
    file->read_offset += done;
    return done;
}

SysCopyResult sys_file_copy(SysFile* from, SysFile* to, size_t n)
{
    if (sys_file_read(from, work_buffer, n) != n) {
        return SYS_COPY_READ_FAILED;
    }
    return sys_file_write(to, work_buffer, n) ? SYS_COPY_DONE : SYS_COPY_WRITE_FAILED;
}

bool sys_file_seek(SysFile* file, uint32_t offset)
{
    file->read_offset = offset;
    file->write_offset = offset;
    return true;
}

bool sys_file_close(SysFile* file)
{
    auto it = std::find(fake.open_names.begin(), fake.open_names.end(), file->name);
    if (it != fake.open_names.end()) {
        fake.open_names.erase(it);
    }
    bool chosen = fake.fail_close_name.empty() || fake.fail_close_name == file->name;
    bool ok = !(file->writing && fake.fail_close && chosen);
    open_objects.erase(std::find(open_objects.begin(), open_objects.end(), file));
    delete file;
    return ok;
}

bool sys_file_delete(const char* name)
{
    return fake.files.erase(name) == 1;
}

bool sys_same_file(const char* a, const char* b)
{
    return strcmp(a, b) == 0;
}

bool sys_file_is_disc(const char*)
{
    return false;
}

static std::vector<uint16_t> tables[2];

bool sys_table_alloc(SizeTableId table, uint32_t bytes)
{
    if (fake.fail_tables) {
        return false;
    }
    tables[table].assign(bytes / 2, 0);
    return true;
}

uint16_t sys_table_get(SizeTableId table, uint32_t index)
{
    return tables[table].at(index);
}

void sys_table_set(SizeTableId table, uint32_t index, uint16_t value)
{
    tables[table].at(index) = value;
}

void sys_progress(ProgressPhase, uint32_t, uint32_t) {}

void sys_note_pace(uint32_t frames, uint32_t audio_bytes, uint8_t sound_mode, uint8_t fps, uint32_t matching_fps)
{
    fake.notes.push_back("pace frames=" + std::to_string(frames) + " audio=" + std::to_string(audio_bytes) +
                         " mode=" + std::to_string(sound_mode) + " fps=" + std::to_string(fps) +
                         " matching=" + std::to_string(matching_fps));
}

void sys_note_no_video(uint32_t first, uint32_t count, uint32_t frames)
{
    fake.notes.push_back("no video first=" + std::to_string(first) + " count=" + std::to_string(count) +
                         " frames=" + std::to_string(frames));
}

namespace {

int16_t fake_find_drive(void*)
{
    fake.disc.calls.push_back("find_drive");
    return fake.disc.installed ? 3 : -1;
}

uint16_t fake_get_version(void*)
{
    fake.disc.calls.push_back("get_version");
    return fake.disc.version;
}

int fake_media_changed(void*)
{
    fake.disc.calls.push_back("media_changed");
    if (fake.disc.media_changed_results.empty()) {
        return 0;
    }
    int result = fake.disc.media_changed_results.front();
    fake.disc.media_changed_results.erase(fake.disc.media_changed_results.begin());
    return result;
}

int fake_device_status(void*)
{
    fake.disc.calls.push_back("device_status");
    return fake.disc.device_status;
}

int fake_disk_info(void*, DiscInfo* info)
{
    fake.disc.calls.push_back("disk_info");
    if (fake.disc.disk_info != 0) {
        return -1;
    }
    info->first_track = fake.disc.first_track;
    info->last_track = fake.disc.last_track;
    info->leadout_sector = fake.disc.leadout;
    return 0;
}

int fake_read_sector(int32_t sector)
{
    bool fails = static_cast<long>(fake.disc.reads.size()) == fake.disc.fail_read_at;
    fake.disc.reads.push_back(sector);
    if (fails) {
        return -1;
    }
    int64_t index = static_cast<int64_t>(sector) - fake.disc.first_sector;
    if (index < 0 || (index + 1) * SECTOR_SIZE > static_cast<int64_t>(fake.disc.data.size())) {
        return -1;
    }
    memcpy(work_buffer, fake.disc.data.data() + index * SECTOR_SIZE, SECTOR_SIZE);
    return 0;
}

const uint8_t* fake_sector_data(void*, int32_t sector)
{
    return fake_read_sector(sector) == 0 ? work_buffer : nullptr;
}

}  // namespace

const CdService fake_cd_service = {
    nullptr,        fake_find_drive, fake_get_version, fake_media_changed, fake_device_status,
    fake_disk_info, fake_sector_data};

int fake_run(std::vector<std::string> args)
{
    args.insert(args.begin(), "tammix");
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(&arg[0]);
    }
    argv.push_back(nullptr);
    try {
        return tammix_main(static_cast<int>(args.size()), argv.data(), &fake_cd_service);
    } catch (const ExitCalled& e) {
        return e.status;
    }
}
