# The catalogues built into a program: lrelease of the host (the Windows cross build has no
# Linguist package of its own) turns translations/*.ts into .qm files, which go into the
# program as Qt resources under :/i18n/ together with Qt's own Turkish catalogue (the texts of
# its buttons), so that no file beside the program can go missing.

find_program(TV_LRELEASE lrelease PATHS /usr/lib/qt6/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_file(TV_QTBASE_TR qtbase_tr.qm PATHS /usr/share/qt6/translations NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
if(NOT TV_LRELEASE OR NOT TV_QTBASE_TR)
  message(FATAL_ERROR "lrelease or qtbase_tr.qm is missing: install qt6-l10n-tools and "
                      "qt6-translations-l10n (scripts/setup)")
endif()
file(GLOB TV_TS_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/translations/*.ts)

function(tv_translations target)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_i18n)
  set(qms)
  foreach(ts IN LISTS TV_TS_FILES)
    get_filename_component(name ${ts} NAME_WE)
    add_custom_command(OUTPUT ${dir}/${name}.qm
                       COMMAND ${TV_LRELEASE} -silent ${ts} -qm ${dir}/${name}.qm
                       DEPENDS ${ts} VERBATIM)
    list(APPEND qms ${dir}/${name}.qm)
  endforeach()
  configure_file(${TV_QTBASE_TR} ${dir}/qtbase_tr.qm COPYONLY)
  qt_add_resources(${target} ${target}_i18n PREFIX /i18n BASE ${dir} FILES ${qms}
                   ${dir}/qtbase_tr.qm)
endfunction()
