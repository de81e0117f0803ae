# Installs the build into ${STAGE} (as a package would, with DESTDIR and the /usr prefix),
# then plays a few headless frames with the installed executable: it must find its assets in
# ../share/rolvane, with no build tree beside it.
file(REMOVE_RECURSE ${STAGE})
set(ENV{DESTDIR} ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "install failed: ${result}")
endif()
foreach(file bin/rolvane share/rolvane/scene/game.json share/rolvane/shaders/mesh.frag
        share/rolvane/fonts/Comfortaa-Bold.ttf share/applications/rolvane.desktop
        share/icons/hicolor/256x256/apps/rolvane.png)
    if(NOT EXISTS ${STAGE}/usr/${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
if(EXISTS ${STAGE}/usr/bin/assets)
    message(FATAL_ERROR "the build tree's assets link was installed")
endif()
execute_process(COMMAND ${STAGE}/usr/bin/rolvane --headless --frames 60 --seed 1
        --data-dir ${STAGE}/data --trace ${STAGE}/trace.jsonl
    RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the installed game failed (${result}): ${errors}")
endif()
file(READ ${STAGE}/trace.jsonl trace)
if(NOT trace MATCHES "LEVEL_START")
    message(FATAL_ERROR "the installed game did not start a level: ${trace}")
endif()
# Moved away from where it was installed, it still finds its assets beside it.
file(RENAME ${STAGE}/usr ${STAGE}/moved)
execute_process(COMMAND ${STAGE}/moved/bin/rolvane --headless --frames 1 --data-dir ${STAGE}/data
    RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the moved install failed (${result}): ${errors}")
endif()
# Alone, it says where it looked and stops.
file(COPY ${STAGE}/moved/bin/rolvane DESTINATION ${STAGE}/alone)
execute_process(COMMAND ${STAGE}/alone/rolvane --headless --frames 1 --data-dir ${STAGE}/data
    RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 2 OR NOT errors MATCHES "assets are missing: looked in .*alone/assets")
    message(FATAL_ERROR "without assets: exit ${result}, said: ${errors}")
endif()
file(REMOVE_RECURSE ${STAGE})
