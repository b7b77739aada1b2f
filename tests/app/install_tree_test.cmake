# Installs the build into a scratch prefix and starts the installed programs from another folder,
# with the program folder under a scratch XDG data folder.
file(REMOVE_RECURSE ${SCRATCH})
set(prefix ${SCRATCH}/prefix)
file(MAKE_DIRECTORY ${SCRATCH}/elsewhere)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()

foreach(f bin/morva bin/calvex bin/morva-cli bin/practice-server lib/morva/libfendra.so
          lib/morva/libmorva_support.so share/morva/MORVADataBase.mdb share/morva/help/index.html
          share/applications/morva.desktop share/icons/hicolor/scalable/apps/morva.svg)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(READ ${prefix}/share/applications/morva.desktop desktop)
if(NOT desktop MATCHES "Exec=${prefix}/bin/morva\n")
  message(FATAL_ERROR "the launcher does not start ${prefix}/bin/morva:\n${desktop}")
endif()

set(env ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${SCRATCH}/xdg HOME=${SCRATCH}/home QT_QPA_PLATFORM=offscreen)
execute_process(COMMAND ${env} ${prefix}/bin/morva --print-folder WORKING_DIRECTORY ${SCRATCH}/elsewhere
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "${SCRATCH}/xdg/morva")
  message(FATAL_ERROR "morva --print-folder: ${rc} '${out}' ${err}")
endif()
foreach(f GameData.mdb MORVADataBase.mdb)
  if(NOT EXISTS ${SCRATCH}/xdg/morva/${f})
    message(FATAL_ERROR "the first start did not create ${f} in the program folder")
  endif()
endforeach()

# The window itself: still running after a few seconds means it started and waits for the player.
execute_process(COMMAND ${env} ${prefix}/bin/morva WORKING_DIRECTORY ${SCRATCH}/elsewhere
                TIMEOUT 6 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc MATCHES "timeout")
  message(FATAL_ERROR "the installed morva ended at start: ${rc}\n${out}\n${err}")
endif()

# morva-cli finds the installed template.
execute_process(COMMAND ${prefix}/bin/morva-cli replay ${SCRATCH}/elsewhere/game.mdb ${CAPTURE}
                WORKING_DIRECTORY ${SCRATCH}/elsewhere RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${SCRATCH}/elsewhere/game.mdb)
  message(FATAL_ERROR "installed morva-cli replay: ${rc}\n${out}\n${err}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
