# The Debian package of the installed tree (cpack -G DEB, or `make deb`).
#
# Depends: only the shared libraries the programs and the six archiver
# libraries link (found by dpkg-shlibdeps). Recommends: the Japanese fonts the
# stored Windows face names are mapped to and Qt's translations that put its
# own dialogs in the user's language (the program runs without them, with
# fewer faces and Qt's dialogs in English), and the tools whose triggers
# refresh the desktop and MIME databases.
#
# No maintainer scripts: the desktop-file, MIME, icon, AppStream and manual
# databases are refreshed by the file triggers of desktop-file-utils,
# shared-mime-info, hicolor-icon-theme, appstream and man-db, which fire on
# the folders this package installs into. The private libraries are not on the
# linker's path, so ldconfig is not involved either.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelimoor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Pelimoor")
set(CPACK_PACKAGE_CONTACT "Pelimoor maintainers <maintainers@pelimoor.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME_WITH_DEFAULTS ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-ipafont-mincho, fonts-ipafont-gothic, fonts-noto-cjk, qt6-translations-l10n, desktop-file-utils, shared-mime-info")

# First line: the summary; the rest: the long description, in English and in
# Japanese (CPack indents it and turns empty lines into " .").
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "extract many archives in one run (LZH, ZIP, ISH, ARJ, CAB, TAR)
Pelimoor extracts a whole queue of archives in one run: LZH, ZIP, ISH, ARJ,
CAB and the TAR family (.tar, .tar.gz, .tgz, .tar.Z, .taz, .gz, .Z). Each
archive goes into the output folder or into a new folder named after it in
one of three ways; every step is written to an execution log, and archives
that fail stay queued. Old archives with Shift-JIS names come out with their
proper Japanese names, and nothing inside an archive is written outside the
chosen folder.

The package holds the two window programs trivo32 (1.15) and pelimor (1.14),
the command-line program pelimoor-batch, and the six archiver libraries they
load. Its texts are Japanese.

Pelimoor は、LZH・ZIP・ISH・ARJ・CAB と
TAR 系 (.tar、.tar.gz、.tgz、.tar.Z、.taz、.gz、.Z) の圧縮ファイルを
一覧に並べて一度に解凍するプログラムです。解凍先はそのフォルダか、
圧縮ファイルの名前で作るフォルダです。処理の記録はログに残り、
解凍できなかった圧縮ファイルは一覧に残ります。Shift-JIS の古いファイル名も
正しい日本語の名前で取り出し、選んだフォルダの外には何も書き込みません。

ウィンドウのプログラム trivo32 (1.15) と pelimor (1.14)、コマンドラインの
pelimoor-batch、およびそれらが読み込む六つの解凍ライブラリを含みます。")

# Debian's documentation of a package: its changelog and copyright file.
install(FILES ${CMAKE_SOURCE_DIR}/app/desktop/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pelimoor)
if(UNIX)
  find_program(GZIP_PROGRAM gzip)
  set(changelog_gz ${CMAKE_BINARY_DIR}/changelog.gz)
  add_custom_command(OUTPUT ${changelog_gz}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_SOURCE_DIR}/app/desktop/changelog > ${changelog_gz}
    DEPENDS ${CMAKE_SOURCE_DIR}/app/desktop/changelog VERBATIM)
  add_custom_target(pelimoor-changelog ALL DEPENDS ${changelog_gz})
  install(FILES ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pelimoor)
endif()

include(CPack)
