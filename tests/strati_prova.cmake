# The layer check (strati.cmake) on a copy of src/ with an include that points
# up planted in each spelling: quoted, in angle brackets, through "../",
# indented under an #if, and from a header in a new subfolder. The copy's
# libraries are built (only the objects concerned) and the check must fail
# naming each planted file. Run by the tests:
#   cmake -DSB_SRC=src -DSB_COPIA=scratch/folder -DSB_STRATI=tests/strati.cmake -P tests/strati_prova.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${SB_COPIA}")
file(COPY "${SB_SRC}/" DESTINATION "${SB_COPIA}/src")
file(WRITE "${SB_COPIA}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(strati_prova LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(SB_EXECUTABLES OFF)
add_subdirectory(src)
")

# plant(FILE TEXT): TEXT goes before the first line of src/FILE.
function(pianta file testo)
  file(READ "${SB_COPIA}/src/${file}" prima)
  file(WRITE "${SB_COPIA}/src/${file}" "${testo}\n${prima}")
endfunction()
pianta(model/codici.cpp "#include \"build/build.hpp\"")
pianta(placement/gara.cpp "#include <tool/verbi.hpp>")
pianta(reader/testo.cpp "#include \"../checks/diagnostica.hpp\"")
pianta(scenario/dati_note.cpp "#if !defined(NIENTE)\n  #  include \"model/stato.hpp\"\n#endif")
file(MAKE_DIRECTORY "${SB_COPIA}/src/platform/interno")
file(WRITE "${SB_COPIA}/src/platform/interno/ponte.hpp" "#pragma once\n#include \"reader/testo.hpp\"\n")
pianta(platform/paths.cpp "#include \"platform/interno/ponte.hpp\"")
set(piantati model/codici.cpp placement/gara.cpp reader/testo.cpp scenario/dati_note.cpp platform/interno/ponte.hpp)

set(albero "${SB_COPIA}/out")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SB_COPIA}" -B "${albero}" -G Ninja -DCMAKE_BUILD_TYPE=Debug
                        -DCMAKE_CXX_FLAGS=-g0
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the copy does not configure")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${albero}" -j2 --
                        src/CMakeFiles/sb_model.dir/model/codici.cpp.o
                        src/CMakeFiles/sb_placement.dir/placement/gara.cpp.o
                        src/CMakeFiles/sb_reader.dir/reader/testo.cpp.o
                        src/CMakeFiles/sb_scenario.dir/scenario/dati_note.cpp.o
                        src/CMakeFiles/sb_platform.dir/platform/paths.cpp.o
                RESULT_VARIABLE rc OUTPUT_VARIABLE uscita ERROR_VARIABLE uscita)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the copy does not build:\n${uscita}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -DSB_SRC=${SB_COPIA}/src -DSB_BUILD=${albero}
                        -DSB_REGOLE=${SB_SRC}/../docs/architecture.md -P "${SB_STRATI}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE rapporto ERROR_VARIABLE rapporto)
message(STATUS "${rapporto}")
if(rc EQUAL 0)
  message(FATAL_ERROR "the layer check passed a copy with includes that point up")
endif()
set(mancanti "")
foreach(f IN LISTS piantati)
  string(FIND "${rapporto}" "src/${f} (" at)
  if(at EQUAL -1)
    list(APPEND mancanti "${f}")
  endif()
endforeach()
if(mancanti)
  message(FATAL_ERROR "the layer check did not name: ${mancanti}")
endif()
file(REMOVE_RECURSE "${SB_COPIA}")
message(STATUS "layers: each planted include that points up is named")
