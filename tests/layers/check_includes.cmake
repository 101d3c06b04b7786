# SPDX-License-Identifier: GPL-3.0-or-later
# Every include of the product's sources points down or sideways, never
# up. The libraries, from the bottom up:
#   base      includes base only (it is beneath everything);
#   codec     includes base and codec (it knows nothing of files or MIX);
#   mix       includes base, mix and interrupts (a MIX file written under a
#             temporary name is one a signal deletes); its freestanding part
#             (the format, the layout and the converter's writer, built for
#             DOS too) includes base and that part only;
#   core      includes base, core and the freestanding part of mix; only
#             core/run (the top of the core) includes core/run;
#   json      includes json only (JSON strings, beneath the programs);
#   index     includes index only (the index page of an output folder);
#   sheet     includes base, codec, mix and sheet (the contact sheet and
#             PNG pictures, for mixdecode and tammix);
#   progress  includes base and progress;
#   options   includes options only (the command line every host program
#             reads);
#   disc      includes base and disc: no program, nothing of MIX, and it
#             prints nothing (it returns its reasons);
#   find      includes base, the core's movie and CD-ROM parts, the
#             freestanding part of mix, disc, codec and find: streams found
#             on a disc by their structure, for the scan and mixput;
#   interrupts includes interrupts only (what a signal does to a run of
#             every program that writes).
# The programs include the libraries and their own folder, never another
# program's: tammix, dos (TAMMIX.COM: base, core, the freestanding
# part of mix), mixinfo, mixdecode, mixencode and mixput.
# And inside disc, only the table of formats includes a format's folder.
# Run as: cmake -DSRC=<the src folder> -P check_includes.cmake
cmake_policy(SET CMP0057 NEW)
if(NOT SRC)
  message(FATAL_ERROR "give -DSRC=<the src folder>")
endif()

set(mix_freestanding "mix/mix_format.h;mix/mix_layout.h;mix/mix_writer.h")
set(libraries "base/;codec/;mix/;core/cdrom/;core/movie/;progress/;options/;json/;index/;sheet/;disc/;find/;interrupts/")

set(allowed_base "base/")
set(allowed_codec "base/;codec/")
set(allowed_mix_freestanding "base/;${mix_freestanding}")
set(allowed_mix "base/;mix/;interrupts/")
set(allowed_core "base/;core/cdrom/;core/movie/;${mix_freestanding}")
set(allowed_core_run "base/;core/;${mix_freestanding}")
set(allowed_json "json/")
set(allowed_index "index/")
set(allowed_sheet "base/;codec/;mix/;sheet/")
set(allowed_progress "base/;progress/")
set(allowed_options "options/")
set(allowed_disc "base/;disc/")
set(allowed_find "base/;core/cdrom/;core/movie/;${mix_freestanding};disc/;codec/;find/")
set(allowed_interrupts "interrupts/")
set(allowed_dos "base/;core/;${mix_freestanding};dos/")
set(allowed_tammix "${libraries};core/run/;tammix/")
set(allowed_mixinfo "${libraries};mixinfo/")
set(allowed_mixdecode "${libraries};mixdecode/")
set(allowed_mixencode "${libraries};mixencode/")
set(allowed_mixput "${libraries};mixput/")

file(GLOB_RECURSE sources RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp ${SRC}/*.in)
set(broken "")
foreach(source ${sources})
  string(REGEX REPLACE "\\.(h|cpp)$" ".h" as_header "${source}")
  if(source MATCHES "^base/")
    set(allowed ${allowed_base})
  elseif(source MATCHES "^codec/")
    set(allowed ${allowed_codec})
  elseif(as_header IN_LIST mix_freestanding)
    set(allowed ${allowed_mix_freestanding})
  elseif(source MATCHES "^mix/")
    set(allowed ${allowed_mix})
  elseif(source MATCHES "^core/run/")
    set(allowed ${allowed_core_run})
  elseif(source MATCHES "^core/")
    set(allowed ${allowed_core})
  elseif(source MATCHES "^progress/")
    set(allowed ${allowed_progress})
  elseif(source MATCHES "^options/")
    set(allowed ${allowed_options})
  elseif(source MATCHES "^disc/")
    set(allowed ${allowed_disc})
  elseif(source MATCHES "^find/")
    set(allowed ${allowed_find})
  elseif(source MATCHES "^interrupts/")
    set(allowed ${allowed_interrupts})
  elseif(source MATCHES "^dos/")
    set(allowed ${allowed_dos})
  elseif(source MATCHES "^tammix/")
    set(allowed ${allowed_tammix})
  elseif(source MATCHES "^json/")
    set(allowed ${allowed_json})
  elseif(source MATCHES "^index/")
    set(allowed ${allowed_index})
  elseif(source MATCHES "^sheet/")
    set(allowed ${allowed_sheet})
  elseif(source MATCHES "^mixinfo/")
    set(allowed ${allowed_mixinfo})
  elseif(source MATCHES "^mixdecode/")
    set(allowed ${allowed_mixdecode})
  elseif(source MATCHES "^mixencode/")
    set(allowed ${allowed_mixencode})
  elseif(source MATCHES "^mixput/")
    set(allowed ${allowed_mixput})
  else()
    list(APPEND broken "${source}: a file outside the known layers")
    continue()
  endif()
  file(STRINGS ${SRC}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
    set(ok FALSE)
    foreach(prefix ${allowed})
      string(FIND "${included}" "${prefix}" at)
      if(at EQUAL 0)
        set(ok TRUE)
      endif()
    endforeach()
    if(NOT ok)
      list(APPEND broken "${source} includes \"${included}\"")
    endif()
  endforeach()
endforeach()

# Inside disc: a format's folder includes the root and itself; the root
# includes no format's folder, but for the table of formats.
foreach(source ${sources})
  if(NOT source MATCHES "^disc/")
    continue()
  endif()
  string(REGEX MATCH "^disc/[^/]+/" own "${source}")
  file(STRINGS ${SRC}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"disc/[^/\"]+/")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
    string(FIND "${included}" "${own}" at)
    if(NOT (own AND at EQUAL 0) AND NOT source STREQUAL "disc/disc_formats.cpp")
      list(APPEND broken "${source} includes \"${included}\" (another format's folder)")
    endif()
  endforeach()
endforeach()

if(broken)
  list(JOIN broken "\n  " text)
  message(FATAL_ERROR "includes that point up or across the layers:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files, every include points down or sideways")
