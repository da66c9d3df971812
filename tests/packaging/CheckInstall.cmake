# cmake -DBUILD_DIR=<build tree> -DSTAGE=<scratch folder> -P CheckInstall.cmake
cmake_policy(SET CMP0057 NEW)
# Installs into STAGE as a package builder stages the files (DESTDIR, prefix /usr) and checks
# that everything the installed programs read at run time is where they look for it.
file(REMOVE_RECURSE ${STAGE})
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE}
            ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${err}")
endif()

set(usr ${STAGE}/usr)
set(missing)
foreach(f
        bin/Corvimend bin/Basemover2
        share/corvimend/mendhelp.qhc share/corvimend/mendhelp.qch
        share/corvimend/Reports/Rep_Kvit_obuv.frf share/corvimend/Reports/Rep_Kvituz_grav.frf
        share/corvimend/Reports/RepDoc.frf share/corvimend/Reports/RepDoc_Realiz.frf
        share/applications/corvimend.desktop share/applications/basemover2.desktop
        share/icons/hicolor/scalable/apps/corvimend.svg
        share/icons/hicolor/48x48/apps/corvimend.png)
    if(NOT EXISTS ${usr}/${f})
        list(APPEND missing ${f})
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "Not installed: ${missing}")
endif()

# Every template the build copies beside the programs is installed too.
file(GLOB built RELATIVE ${BUILD_DIR}/bin/Reports ${BUILD_DIR}/bin/Reports/*.frf)
file(GLOB installed RELATIVE ${usr}/share/corvimend/Reports ${usr}/share/corvimend/Reports/*.frf)
foreach(t IN LISTS built)
    if(NOT t IN_LIST installed)
        message(FATAL_ERROR "Template ${t} is built beside the programs but not installed")
    endif()
endforeach()

# The desktop entries start the installed programs by the names they are installed under.
foreach(entry corvimend:Corvimend basemover2:Basemover2)
    string(REPLACE ":" ";" pair ${entry})
    list(GET pair 0 name)
    list(GET pair 1 program)
    file(READ ${usr}/share/applications/${name}.desktop text)
    foreach(line "Exec=${program}" "Icon=corvimend" "Categories=Office;" "Type=Application")
        string(FIND "${text}" "${line}\n" at)
        if(at LESS 0)
            message(FATAL_ERROR "${name}.desktop lacks the line ${line}")
        endif()
    endforeach()
    if(NOT EXISTS ${usr}/bin/${program})
        message(FATAL_ERROR "${name}.desktop starts ${program}, which is not installed")
    endif()
endforeach()

find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
    execute_process(COMMAND ${VALIDATE} ${usr}/share/applications/corvimend.desktop
                            ${usr}/share/applications/basemover2.desktop
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0 OR out MATCHES "error")
        message(FATAL_ERROR "desktop-file-validate: ${out}")
    endif()
endif()
file(REMOVE_RECURSE ${STAGE})
