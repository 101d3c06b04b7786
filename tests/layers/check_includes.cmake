# SPDX-License-Identifier: GPL-3.0-or-later
# Every include of the product's sources points down or sideways, never up:
#   base      includes base only (it is beneath everything);
#   codec     includes base and codec (it knows nothing of files or MIX);
#   core      includes base and core; only core/run (the top of the core)
#             includes core/run;
#   dos       includes base, core and dos;
#   json      includes json only (JSON strings, beneath the programs);
#   mixinfo   includes base, the core's MIX format, json and mixinfo;
#   mixdecode includes base, the core's MIX format, codec, mixinfo,
#             mixdecode and progress;
#   progress  includes base and progress;
#   disc      includes base, progress and disc: no program, nothing of MIX;
#   host      includes base, core, progress, disc, json, host and mixinfo's reader
#             (a batch checks the MIX files it finds before it skips them);
#   mixencode includes base, the core's MIX format and layout, codec,
#             mixinfo, mixdecode's piece reader, progress and mixencode;
#   mixput    includes base, core, progress, disc, the host's CD-ROM
#             operations, mixinfo, mixdecode's MIX pieces and mixput.
# and inside disc, only the table of formats includes a format's folder.
# Run as: cmake -DSRC=<the src folder> -P check_includes.cmake
if(NOT SRC)
  message(FATAL_ERROR "give -DSRC=<the src folder>")
endif()

set(allowed_base "base/")
set(allowed_codec "base/;codec/")
set(allowed_core "base/;core/cdrom/;core/movie/;core/mix/")
set(allowed_core_run "base/;core/")
set(allowed_dos "base/;core/;dos/")
set(allowed_json "json/")
set(allowed_mixinfo "base/;core/mix/mix_format.h;json/;mixinfo/")
set(allowed_mixdecode "base/;core/mix/mix_format.h;codec/;mixinfo/;mixdecode/;progress/")
set(allowed_progress "base/;progress/")
set(allowed_disc "base/;progress/;disc/")
set(allowed_host "base/;core/;progress/;disc/;json/;host/;mixinfo/mix_reader.h;mixinfo/byte_source.h")
set(allowed_mixput "base/;core/;progress/;disc/;host/cdrom_service.h;mixinfo/;mixdecode/mix_pieces.h;mixput/")
set(allowed_mixencode
    "base/;core/mix/mix_format.h;core/mix/mix_layout.h;codec/;mixinfo/;mixdecode/mix_pieces.h;progress/;mixencode/")

file(GLOB_RECURSE sources RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp ${SRC}/*.in)
set(broken "")
foreach(source ${sources})
  if(source MATCHES "^base/")
    set(allowed ${allowed_base})
  elseif(source MATCHES "^codec/")
    set(allowed ${allowed_codec})
  elseif(source MATCHES "^core/run/")
    set(allowed ${allowed_core_run})
  elseif(source MATCHES "^core/")
    set(allowed ${allowed_core})
  elseif(source MATCHES "^dos/")
    set(allowed ${allowed_dos})
  elseif(source MATCHES "^json/")
    set(allowed ${allowed_json})
  elseif(source MATCHES "^mixinfo/")
    set(allowed ${allowed_mixinfo})
  elseif(source MATCHES "^mixdecode/")
    set(allowed ${allowed_mixdecode})
  elseif(source MATCHES "^progress/")
    set(allowed ${allowed_progress})
  elseif(source MATCHES "^disc/")
    set(allowed ${allowed_disc})
  elseif(source MATCHES "^mixencode/")
    set(allowed ${allowed_mixencode})
  elseif(source MATCHES "^host/")
    set(allowed ${allowed_host})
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
