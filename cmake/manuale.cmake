# Writes the man page of scenario-tool from its own help: the general usage,
# then each command's. Run by the build (cmake/pacchetti.cmake):
#   cmake -DSB_TOOL=scenario-tool -DSB_OUT=scenario-tool.1 -DSB_VERSIONE=x.y.z -P manuale.cmake
# The page carries no date, so the same help gives the same bytes.

function(aiuto verbo risultato)
  if(verbo)
    execute_process(COMMAND ${SB_TOOL} ${verbo} --help OUTPUT_VARIABLE testo RESULT_VARIABLE rc)
  else()
    execute_process(COMMAND ${SB_TOOL} --help OUTPUT_VARIABLE testo RESULT_VARIABLE rc)
  endif()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "scenario-tool ${verbo} --help failed (${rc})")
  endif()
  set(${risultato} "${testo}" PARENT_SCOPE)
endfunction()

# Help text as roff: no-fill, backslashes doubled, and a line starting with a
# dot or a quote protected.
function(in_roff testo risultato)
  string(REPLACE "\\" "\\e" testo "${testo}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" testo "${testo}")
  set(${risultato} ".nf\n${testo}.fi\n" PARENT_SCOPE)
endfunction()

aiuto("" generale)
in_roff("${generale}" generale_roff)
set(pagina ".TH SCENARIO-TOOL 1 \"\" \"scenario-tool ${SB_VERSIONE}\" \"User Commands\"
.SH NAME
scenario-tool \\- compile, check, explain, draw and pack scenarios for the scenario builder
.SH SYNOPSIS
.B scenario-tool
.I command
[\\fIoptions\\fR]
.br
.B scenario-tool --version
.SH DESCRIPTION
The authoring companion of \\fBR47093\\fR, the one-shot builder that writes a scenario's
texts and documents beside itself and compiles them into the three files the simulator
loads.
.PP
${generale_roff}.SH COMMANDS
")

# The commands, as the general help lists them.
string(REGEX MATCHALL "\n  [a-z]+ " righe "${generale}")
foreach(riga ${righe})
  string(STRIP "${riga}" verbo)
  if(verbo STREQUAL "version")
    continue()
  endif()
  aiuto(${verbo} testo)
  in_roff("${testo}" roff)
  string(APPEND pagina ".SS ${verbo}\n${roff}")
endforeach()

string(APPEND pagina ".SH SEE ALSO
The README and the author's guide (authoring.md), installed with the documentation.
")
file(WRITE ${SB_OUT} "${pagina}")
