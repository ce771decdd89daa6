#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <QThreadStorage>
#endif

// The calling thread's own object of type T, made by make() at its first use there and destroyed
// when the thread ends. MinGW-w64's thread_local corrupts the heap when a thread ends whose
// thread_local objects have destructors, so on Windows Qt's thread storage keeps them instead.
// Each call site keeps its own objects.
template <typename T, typename Make>
T& PerThread(Make make) {
#ifdef Q_OS_WIN
    static QThreadStorage<T> storage;
    if (!storage.hasLocalData()) storage.setLocalData(make());
    return storage.localData();
#else
    thread_local T object = make();
    return object;
#endif
}
