# The Windows build (cross-compiled with scripts/windows-build.sh): the program's pictures as PNG,
# since its Qt has no SVG module, and a 64-bit installer that puts the program under Program
# Files and leaves the books, in %LOCALAPPDATA%\Talvorn, to the program.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(PYTHON3 python3 REQUIRED)

# The icons keep their resource names (":/icons/print.svg"), so the code is the same on both
# systems; Qt reads the picture by its content, which here is a PNG drawn from the SVG.
set(WIN_ICONS ${CMAKE_BINARY_DIR}/win-icons)
file(GLOB ICON_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/icons/*.svg)
set(WIN_ICONS_QRC ${WIN_ICONS}/icons.qrc)
set(qrc "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/icons\">\n")
set(WIN_ICON_FILES)
foreach(svg ${ICON_SOURCES})
  get_filename_component(name ${svg} NAME_WE)
  add_custom_command(OUTPUT ${WIN_ICONS}/${name}.png
    COMMAND ${RSVG_CONVERT} -w 64 -h 64 -o ${WIN_ICONS}/${name}.png ${svg}
    DEPENDS ${svg} VERBATIM)
  list(APPEND WIN_ICON_FILES ${WIN_ICONS}/${name}.png)
  string(APPEND qrc "    <file alias=\"${name}.svg\">${name}.png</file>\n")
endforeach()
string(APPEND qrc "  </qresource>\n</RCC>\n")
file(MAKE_DIRECTORY ${WIN_ICONS})
file(CONFIGURE OUTPUT ${WIN_ICONS_QRC} CONTENT "${qrc}")
set_source_files_properties(${WIN_ICONS_QRC} PROPERTIES OBJECT_DEPENDS "${WIN_ICON_FILES}")
add_custom_target(win_icons DEPENDS ${WIN_ICON_FILES})
set(TALVORN_ICONS_QRC ${WIN_ICONS_QRC})

# The help page with its inline pictures drawn beforehand.
set(TALVORN_HELP_DIR ${CMAKE_BINARY_DIR}/win-help)
file(GLOB HELP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/help/*)
add_custom_command(OUTPUT ${TALVORN_HELP_DIR}/index.htm
  COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/windows/help-pictures.py
          ${CMAKE_SOURCE_DIR}/assets/help ${TALVORN_HELP_DIR}
  DEPENDS ${HELP_SOURCES} ${CMAKE_SOURCE_DIR}/scripts/windows/help-pictures.py VERBATIM)
add_custom_target(win_help DEPENDS ${TALVORN_HELP_DIR}/index.htm)

function(talvorn_windows_install)
  set_target_properties(Talvorn PROPERTIES WIN32_EXECUTABLE ON)
  add_dependencies(talvorn_core win_icons)
  add_dependencies(app_assets win_help)
  # The libraries and Qt plugins beside the executable, as Qt looks for them there.
  file(GLOB prefix_dlls ${TALVORN_WINDOWS_PREFIX}/bin/*.dll)
  list(FILTER prefix_dlls EXCLUDE REGEX "(Qt6(Test|Concurrent|DBus|OpenGL|Xml)|libssl)")
  install(FILES ${prefix_dlls} DESTINATION bin)
  foreach(plugin platforms sqldrivers styles imageformats tls)
    install(DIRECTORY ${TALVORN_WINDOWS_PREFIX}/plugins/${plugin} DESTINATION bin
            FILES_MATCHING PATTERN "*.dll")
  endforeach()
  # Qt finds its plugins and the Traditional Chinese texts of its own dialogs beside the
  # executable, wherever the program was installed (Debian's translations are the same files).
  file(WRITE ${CMAKE_BINARY_DIR}/qt.conf "[Paths]\nPrefix=.\nPlugins=.\nTranslations=translations\n")
  # The test programs use the app folder's.
  file(WRITE ${CMAKE_BINARY_DIR}/tests/qt.conf
       "[Paths]\nPrefix=../app\nPlugins=.\nTranslations=translations\n")
  set(qt_texts /usr/share/qt6/translations/qtbase_zh_TW.qm)
  install(FILES ${CMAKE_BINARY_DIR}/qt.conf DESTINATION bin)
  install(FILES ${qt_texts} DESTINATION bin/translations)
  add_custom_command(TARGET Talvorn POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_BINARY_DIR}/qt.conf ${APP_DIR}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${APP_DIR}/translations
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qt_texts} ${APP_DIR}/translations
    VERBATIM)
  # The same copies in the build's app folder, so that it runs (and its tests do) where it is.
  add_custom_command(TARGET Talvorn POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${prefix_dlls} ${APP_DIR}
    VERBATIM)
  foreach(plugin platforms sqldrivers styles imageformats tls)
    add_custom_command(TARGET Talvorn POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${TALVORN_WINDOWS_PREFIX}/plugins/${plugin}
              ${APP_DIR}/${plugin}
      VERBATIM)
  endforeach()

  set(CPACK_GENERATOR NSIS64 PARENT_SCOPE)
  set(CPACK_PACKAGE_NAME Talvorn PARENT_SCOPE)
  set(CPACK_PACKAGE_VENDOR Talvorn PARENT_SCOPE)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY Talvorn PARENT_SCOPE)
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Talvorn PARENT_SCOPE)
  set(CPACK_NSIS_PACKAGE_NAME "統一發票開立 Talvorn" PARENT_SCOPE)
  set(CPACK_NSIS_DISPLAY_NAME "統一發票開立 Talvorn" PARENT_SCOPE)
  set(CPACK_PACKAGE_FILE_NAME Talvorn-${PROJECT_VERSION}-win64 PARENT_SCOPE)
  # The Start-menu folder and its entry.
  set(CPACK_PACKAGE_EXECUTABLES "Talvorn;統一發票開立" PARENT_SCOPE)
  set(CPACK_NSIS_INSTALLED_ICON_NAME bin\\\\Talvorn.exe PARENT_SCOPE)
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64" PARENT_SCOPE)
  # Debian's makensis makes a 32-bit installer unless told otherwise, which 64-bit Windows
  # without 32-bit support (and Wine64) cannot start; the names are Chinese, so Unicode too.
  set(CPACK_NSIS_DEFINES "Target amd64-unicode" PARENT_SCOPE)
  # The uninstaller removes what the installer put in; the books are elsewhere and stay.
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON PARENT_SCOPE)
  set(CPACK_STRIP_FILES OFF PARENT_SCOPE)
  set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR} PARENT_SCOPE)
endfunction()
