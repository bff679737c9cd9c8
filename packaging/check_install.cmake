# Installs into a scratch prefix and checks that the program finds its
# resource folder beside it and that the desktop integration is in place.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(path
    bin/zuvudever
    libexec/zuvudever/zuvudever
    libexec/zuvudever/resources/QELT-Sprachen.xlsx
    libexec/zuvudever/resources/Icons/Icon_Menu_small.png
    libexec/zuvudever/resources/Symbole/DE/color
    libexec/zuvudever/resources/Beschreibungen
    libexec/zuvudever/resources/Beispiele/Wertstrom-Beispiel_de.qelt
    libexec/zuvudever/resources/Beispiele/Wertstrom-Beispiel_en.qelt
    libexec/zuvudever/resources/Beispiele/Wertstrom-Beispiel_es.qelt
    share/applications/zuvudever.desktop
    share/mime/packages/zuvudever.xml
    share/icons/hicolor/256x256/apps/zuvudever.png)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "missing after install: ${path}")
  endif()
endforeach()
file(READ "${PREFIX}/share/applications/zuvudever.desktop" desktop)
if(NOT desktop MATCHES "Exec=zuvudever %f" OR NOT desktop MATCHES "MimeType=application/x-zuvudever-qelt;")
  message(FATAL_ERROR "the desktop entry does not open .qelt files")
endif()
message(STATUS "install layout complete under ${PREFIX}")
