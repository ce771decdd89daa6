# The parts of the Windows toolchain, sourced by windows-toolchain.sh (which sets WIN_PREFIX, work,
# jobs, CC, CXX, fetch, run and step). Each part is skipped when its result is already installed,
# so an interrupted run goes on where it stopped.

cmake_cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$WIN_TOOLCHAIN_FILE" -DCMAKE_BUILD_TYPE=Release
             -DTALVORN_WINDOWS_PREFIX="$WIN_PREFIX" -DCMAKE_INSTALL_PREFIX="$WIN_PREFIX")

build_sqlite() {
  [ -f "$WIN_PREFIX/bin/sqlite3.dll" ] && return
  step "SQLite (amalgamation)"
  local dir; dir=$(fetch sqlite3)
  mkdir -p "$dir/host" "$WIN_PREFIX/bin" "$WIN_PREFIX/lib" "$WIN_PREFIX/include"
  # The amalgamation is made by the source's own tools on the Linux side, then cross-compiled.
  (cd "$dir/host" && run ../configure --disable-tcl && run make sqlite3.c)
  # The compile-time options of Debian's own build that the program's database code relies on.
  run "${CC%-posix}" -O2 -shared -o "$WIN_PREFIX/bin/sqlite3.dll" "$dir/host/sqlite3.c" \
    -DSQLITE_API='__declspec(dllexport)' -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA \
    -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_RTREE -DSQLITE_ENABLE_UNLOCK_NOTIFY \
    -DSQLITE_ENABLE_DBSTAT_VTAB -DSQLITE_ENABLE_MATH_FUNCTIONS -DSQLITE_SECURE_DELETE \
    -DSQLITE_MAX_SCHEMA_RETRY=25 -DSQLITE_MAX_VARIABLE_NUMBER=250000 \
    -Wl,--out-implib,"$WIN_PREFIX/lib/libsqlite3.dll.a"
  cp "$dir/host/sqlite3.h" "$dir/src/sqlite3ext.h" "$WIN_PREFIX/include/"
}

build_openssl() {
  [ -f "$WIN_PREFIX/lib/libcrypto.dll.a" ] && return
  step "OpenSSL (libcrypto)"
  local dir; dir=$(fetch openssl)
  (cd "$dir" && run ./Configure mingw64 --cross-compile-prefix=x86_64-w64-mingw32- shared no-tests \
     --prefix="$WIN_PREFIX" --libdir=lib &&
   run make -j"$jobs" build_libs && run make install_dev)
}

build_libpq() {
  [ -f "$WIN_PREFIX/bin/libpq.dll" ] && return
  step "libpq"
  local dir; dir=$(fetch postgresql-15)
  # Only the client library: it speaks to the server over TCP on Windows.
  (cd "$dir" && run ./configure --host=x86_64-w64-mingw32 --prefix="$WIN_PREFIX" --without-readline \
     --without-zlib --without-icu --without-openssl --without-llvm --without-gssapi \
     --without-ldap &&
   run make -C src/include && run make -j"$jobs" -C src/common && run make -j"$jobs" -C src/port &&
   run make -j"$jobs" -C src/interfaces/libpq && run make -C src/interfaces/libpq install &&
   run make -C src/include install)
}

build_zint() {
  [ -f "$WIN_PREFIX/include/zint.h" ] && return
  step "zint"
  local dir; dir=$(fetch zint)
  run cmake -S "$dir" -B "$dir/win" "${cmake_cross[@]}" -DZINT_USE_PNG=OFF -DZINT_USE_QT=OFF \
    -DZINT_STATIC=OFF
  run cmake --build "$dir/win" -j"$jobs"
  run cmake --install "$dir/win"
}

build_xlsxwriter() {
  [ -f "$WIN_PREFIX/include/xlsxwriter.h" ] && return
  step "libxlsxwriter"
  local dir; dir=$(fetch libxlsxwriter)
  # Its own copy of minizip; zlib is Debian's MinGW build.
  run cmake -S "$dir" -B "$dir/win" "${cmake_cross[@]}" -DBUILD_SHARED_LIBS=ON \
    -DUSE_SYSTEM_MINIZIP=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
  run cmake --build "$dir/win" -j"$jobs"
  run cmake --install "$dir/win"
}

build_qtbase() {
  [ -f "$WIN_PREFIX/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ] && return
  step "Qt base (the longest part)"
  local dir; dir=$(fetch qt6-base)
  mkdir -p "$dir/win"
  # Debian's source has no bundled SQLite (the cross-built one is used) and no tablet header.
  (cd "$dir/win" && run ../configure -xplatform win32-g++ -qt-host-path /usr -prefix "$WIN_PREFIX" \
     -release -shared -nomake examples -nomake tests -no-dbus -no-opengl -no-icu -no-openssl \
     -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype \
     -sql-sqlite -system-sqlite -sql-psql -no-sql-odbc -no-sql-mysql -no-feature-tabletevent \
     -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$WIN_TOOLCHAIN_FILE" -DTALVORN_WINDOWS_PREFIX="$WIN_PREFIX" \
     -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake &&
   run cmake --build . -j"$jobs" && run cmake --install .)
}

build_qtserialport() {
  [ -f "$WIN_PREFIX/lib/cmake/Qt6SerialPort/Qt6SerialPortConfig.cmake" ] && return
  step "Qt serial port"
  local dir; dir=$(fetch qt6-serialport)
  # Under Wine an overlapped WaitCommEvent without an event never returns, so opening a COM port
  # mapped to a pty hangs there. One event for all waits, that nobody waits on: the completion
  # still comes through the I/O completion port, as on Windows.
  local source=$dir/src/serialport/qserialport_win.cpp
  grep -q 'kWineCommEvent' "$source" || sed -i \
    's/^\(\s*\)\(if (!::WaitCommEvent(handle, &triggeredEventMask, &communicationOverlapped)) {\)/\1static const HANDLE kWineCommEvent = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);\n\1communicationOverlapped.hEvent = kWineCommEvent;\n\1\2/' \
    "$source"
  grep -q 'kWineCommEvent' "$source"
  run "$WIN_PREFIX/bin/qt-cmake" -S "$dir" -B "$dir/win" -G Ninja \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  run cmake --build "$dir/win" -j"$jobs" && run cmake --install "$dir/win"
}

build_qtcharts() {
  [ -f "$WIN_PREFIX/lib/cmake/Qt6Charts/Qt6ChartsConfig.cmake" ] && return
  step "Qt charts"
  local dir; dir=$(fetch qt6-charts)
  run "$WIN_PREFIX/bin/qt-cmake" -S "$dir" -B "$dir/win" -G Ninja \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  run cmake --build "$dir/win" -j"$jobs" && run cmake --install "$dir/win"
}

build_runtime() {
  step "MinGW run-time libraries (and Debian's MinGW zlib, which libxlsxwriter uses)"
  local gcc_dir; gcc_dir=$(dirname "$($CXX -print-libgcc-file-name)")
  cp "$gcc_dir/libstdc++-6.dll" "$gcc_dir/libgcc_s_seh-1.dll" \
     /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll /usr/x86_64-w64-mingw32/lib/zlib1.dll \
     "$WIN_PREFIX/bin/"
}
