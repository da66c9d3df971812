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
        share/icons/hicolor/48x48/apps/corvimend.png
        share/doc/corvimend/README.md share/doc/corvimend/DejaVu-LICENSE)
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
# The installed program at work, as a user without a settings file of his own starts it: it
# creates a database, finds its settings in the user's configuration folder and comes up to
# the sign-in (which the benchmark hook answers); nothing is written beside the program.
set(home ${STAGE}/home)
file(MAKE_DIRECTORY ${home}/.config/Corvimend ${BUILD_DIR}/fblock)
set(run ${CMAKE_COMMAND} -E env --unset=XDG_CONFIG_HOME HOME=${home} QT_QPA_PLATFORM=offscreen
        FIREBIRD_LOCK=${BUILD_DIR}/fblock)
execute_process(
    COMMAND ${run} ${usr}/bin/Corvimend --create-database ${STAGE}/shop.fdb
            --organisation Мастерская
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc EQUAL 0 OR NOT EXISTS ${STAGE}/shop.fdb)
    message(FATAL_ERROR "The installed Corvimend made no database: ${out} ${err}")
endif()
file(WRITE ${home}/.config/Corvimend/Corvimend.ini
     "[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=${STAGE}/shop.fdb\r\n")
execute_process(
    COMMAND ${run} CORVIMEND_BENCH_SIGNIN=1 ${usr}/bin/Corvimend
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT out MATCHES "signin-shown-ms")
    message(FATAL_ERROR "The installed Corvimend did not reach the sign-in: ${rc} ${out} ${err}")
endif()
file(GLOB beside ${usr}/bin/*.ini ${usr}/bin/*.log)
if(beside)
    message(FATAL_ERROR "The installed program wrote beside itself: ${beside}")
endif()
file(REMOVE_RECURSE ${STAGE})
