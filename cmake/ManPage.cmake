# Writes the manual page of the tool from its own help texts, so that the page lists every
# command the tool has, and the environment variables from the README's table.
#   cmake -DTOOL=<ionwright> -DREADME=<README.md> -DVERSION=<x.y.z> -DDOCDIR=<doc folder>
#         -DOUT=<ionwright.1.gz> -P ManPage.cmake
cmake_minimum_required(VERSION 3.25)

# Text as roff sees it: backslashes and minus signs escaped, no line taken for a request.
function(roff_escape var text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

function(tool_output var)
  execute_process(COMMAND ${TOOL} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc)
    message(FATAL_ERROR "${TOOL} ${ARGN} failed (${rc}): ${err}")
  endif()
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

tool_output(overview --help)
string(REPLACE "\n" ";" overview_lines "${overview}")
set(names)
foreach(line IN LISTS overview_lines)
  if(line MATCHES "^  ([a-z][a-z0-9-]*)( |$)")
    list(APPEND names ${CMAKE_MATCH_1})
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
if(NOT names)
  message(FATAL_ERROR "${TOOL} --help lists no commands")
endif()

set(page ".TH IONWRIGHT 1 \"\" \"ionwright ${VERSION}\" \"Ionwright\"
.SH NAME
ionwright \\- command-line tool of the Ionwright instrument support library
.SH SYNOPSIS
.B ionwright
.I command
.RI [ arguments ]
.br
.B ionwright
.I command
.RI [ sub-command ]
.B \\-\\-help
.br
.B ionwright \\-\\-version
.SH DESCRIPTION
.B ionwright
reads and writes the files of the library (parameter files, methods, instrument files,
registry .reg files and raw data), looks into its registry store and its shared stores, and
runs simulated instruments and acquisitions.
Results go to standard output; errors go to standard error with a non-zero exit status.
.SH OPTIONS
.TP
.B \\-\\-help, \\-h
Lists every command. After a command or sub-command
.RB ( \"ionwright reg \\-\\-help\" ,
.BR \"ionwright reg list \\-h\" ),
or as
.B ionwright help
.IR command \" [\" sub-command ],
prints that command's usage and options and exits with status 0.
.TP
.B \\-\\-version
Prints the library version.
.SH COMMANDS
")
foreach(name IN LISTS names)
  tool_output(help ${name} --help)
  string(REGEX REPLACE "^usage:\n" "" help "${help}")
  string(REGEX REPLACE "\n+$" "" help "${help}")
  roff_escape(help "${help}")
  roff_escape(title "${name}")
  string(APPEND page ".SS ${title}\n.nf\n${help}\n.fi\n")
endforeach()

# The environment table of the README: | `NAME` | default | meaning |
file(STRINGS ${README} readme)
set(in_env FALSE)
set(env "")
foreach(line IN LISTS readme)
  if(line MATCHES "^## ")
    set(in_env FALSE)
    if(line MATCHES "^## Environment variables")
      set(in_env TRUE)
    endif()
  elseif(in_env AND line MATCHES "^\\| `([A-Z_]+)` \\| ([^|]*) \\| (.*) \\|$")
    set(var ${CMAKE_MATCH_1})
    string(STRIP "${CMAKE_MATCH_2}" default)
    string(STRIP "${CMAKE_MATCH_3}" meaning)
    string(REPLACE "`" "" default "${default}")
    string(REPLACE "`" "" meaning "${meaning}")
    roff_escape(var "${var}")
    roff_escape(default "${default}")
    roff_escape(meaning "${meaning}")
    string(APPEND env ".TP\n.B ${var}\n${meaning} (default: ${default}).\n")
  endif()
endforeach()
if(env)
  string(APPEND page ".SH ENVIRONMENT\n${env}")
endif()

roff_escape(docdir "${DOCDIR}")
string(APPEND page ".SH EXIT STATUS
0 on success, 1 when the command failed, 2 for a usage error (an unknown command, sub-command or
option, an option without its value or given twice, options that exclude each other, missing or
extra arguments: refused before the command runs) or input that cannot be used; a command's help
says where it differs.
.SH SEE ALSO
The documentation in
.IR ${docdir} :
the file formats, the registry layout and the settings.
")

get_filename_component(dir ${OUT} DIRECTORY)
get_filename_component(base ${OUT} NAME_WE)
file(WRITE ${dir}/${base}.1 "${page}")
# Manual pages are kept compressed; a fixed time keeps the file the same from build to build.
file(ARCHIVE_CREATE OUTPUT ${OUT} PATHS ${dir}/${base}.1 FORMAT raw COMPRESSION GZip
  MTIME "1970-01-01 00:00:00 UTC")
