// SPDX-License-Identifier: GPL-3.0-or-later
// The platform below the core: console, files, size-table memory, exit.
// Each program (host, DOS) links exactly one implementation of these
// functions; the core never looks behind them.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Writes bytes to standard output as they are. Lines end with '\n'; the DOS
// runtime turns that into CR LF.
void sys_write_stdout(const char* text, size_t length);

// Flushes and closes every file still open, then ends the process.
[[noreturn]] void sys_exit(int status);

// A buffered binary file. Writes are buffered; a failure of any write is
// reported by that call or, at the latest, by sys_file_close.
struct SysFile;

// Creates the file, or empties it if it exists, for binary writing.
// Returns nullptr on failure.
SysFile* sys_file_create(const char* name);
// The same for a working file of the run's own in the current directory:
// where the platform has links, anything under that name but a plain file
// of that one name (a symbolic or hard link, a pipe) is refused (nullptr)
// rather than followed or emptied.
SysFile* sys_work_file_create(const char* name);
// Opens an existing working file of the run's for binary reading; nullptr
// on failure, and, like sys_work_file_create, for anything but a plain
// file of that one name.
SysFile* sys_work_file_open(const char* name);
// The output file, created now, for a run that writes its data area while
// it reads the stream, from byte offset on, and the header area before it
// last: only where the platform writes files out of order and takes no
// working files for them (on the host, a name that is new), so that each
// byte is written once. nullptr otherwise, with nothing made and nothing
// said: the run keeps its working files and creates the output later with
// sys_file_create, which says what holds.
SysFile* sys_output_begin(const char* name, uint32_t offset);
// Deletes a working file that an earlier run left, where it is a plain
// file of that one name; nothing there, or anything else, is left as it
// is, and nothing is said. For a run that took no working files of its own.
void sys_work_file_discard(const char* name);
// Writes all n bytes or returns false.
bool sys_file_write(SysFile* file, const void* data, size_t n);
// The next n bytes of a file being written (n at most 65,535), counted as
// written, for the caller to fill before the file's next call; nullptr
// when they cannot be stored. A platform whose run never calls
// sys_output_begin with success need not give any.
uint8_t* sys_file_room(SysFile* file, size_t n);
// Reads up to n bytes; returns how many were read (fewer only at the end of
// the file or on a failure).
size_t sys_file_read(SysFile* file, void* data, size_t n);
// Moves the next n bytes of `from`, open for reading, to the end of `to`,
// open for writing, as sys_file_read into the work buffer and
// sys_file_write from it would; n is at most the work buffer's size, whose
// bytes are undefined afterwards. A platform may move them without the
// work buffer.
enum SysCopyResult { SYS_COPY_DONE = 0, SYS_COPY_READ_FAILED = 1, SYS_COPY_WRITE_FAILED = 2 };
SysCopyResult sys_file_copy(SysFile* from, SysFile* to, size_t n);
// Moves a file opened for reading to byte offset from its start; a file
// being written is stored up to here and then written on from offset.
bool sys_file_seek(SysFile* file, uint32_t offset);
// Flushes and closes; false if anything written could not be stored.
bool sys_file_close(SysFile* file);
bool sys_file_delete(const char* name);
// True when both names reach the same file (or would, once created).
bool sys_same_file(const char* a, const char* b);
// True when `name` is one of the files the disc is read from (a disc
// image's own files, where the platform reads images): writing it would
// destroy the disc being converted.
bool sys_file_is_disc(const char* name);

// The two per-frame size tables live outside the program's own data (on DOS
// each in a segment of its own), so they are reached through these calls.
enum SizeTableId { VIDEO_SIZE_TABLE = 0, AUDIO_SIZE_TABLE = 1 };
// Allocates a zero-filled table of `bytes` bytes; false when refused.
bool sys_table_alloc(SizeTableId table, uint32_t bytes);
uint16_t sys_table_get(SizeTableId table, uint32_t index);
void sys_table_set(SizeTableId table, uint32_t index, uint16_t value);

// Notes for the user beside the run's own lines, which they never change:
// the host writes each as one line on standard error; the DOS program
// writes none, so that its output stays exactly the original's.
// The pictures (frames at fps) and the sound (audio_bytes in sound_mode)
// differ in length by more than one frame's time; they agree at
// matching_fps, or at no rate from 1 to 255 when it is 0.
void sys_note_pace(uint32_t frames, uint32_t audio_bytes, uint8_t sound_mode, uint8_t fps, uint32_t matching_fps);
// The last `count` of the run's `frames` frames, from frame number `first`
// (counted from 1) on, hold no video.
void sys_note_no_video(uint32_t first, uint32_t count, uint32_t frames);

// Progress of the long phases, for a host that shows it (nothing on
// standard output). phase: 0 extracting, 1 writing the MIX file.
enum ProgressPhase { PROGRESS_EXTRACT = 0, PROGRESS_WRITE = 1, PROGRESS_DONE = 2 };
void sys_progress(ProgressPhase phase, uint32_t frames_done, uint32_t total_frames);
