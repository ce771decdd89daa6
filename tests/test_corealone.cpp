#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "core/context.h"
#include "core/program.h"
#include "devices/invoiceprinters.h"
#include "einvoice/proof.h"

namespace {

// Whether a shared library of the name is loaded into this process.
bool Loaded(const char* linuxName, const wchar_t* windowsName) {
#ifdef Q_OS_WIN
    Q_UNUSED(linuxName);
    return GetModuleHandleW(windowsName) != nullptr;
#else
    Q_UNUSED(windowsName);
    void* handle = dlopen(linuxName, RTLD_LAZY | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
#endif
}

}  // namespace

// This program links every object of the core and nothing of the windows' side: a widget or a
// print-module call below the windows fails its build.
class CoreAloneTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void loadsNoWindowLibraries() {
        QVERIFY(Loaded("libQt6Core.so.6", L"Qt6Core.dll"));
        QVERIFY(!Loaded("libQt6Widgets.so.6", L"Qt6Widgets.dll"));
        QVERIFY(!Loaded("libQt6PrintSupport.so.6", L"Qt6PrintSupport.dll"));
    }

    // Until the windows' side hands over its printers, a print finds none and says so.
    void printsNowhereOnItsOwn() {
        const QTemporaryDir folder;
        InitProgram(folder.path(), QStringLiteral("Talvorn"), QStringLiteral("115-12-15"));
        Context context;
        QString error;
        QVERIFY(!PrintOnSystemPrinter(context.printer(), QStringLiteral("TalvornPDF"),
                                      QStringLiteral("AB12345678"), {QStringLiteral("x")}, &error));
        QCOMPARE(error, QStringLiteral("找不到印表機 TalvornPDF, 也沒有預設印表機"));
        QVERIFY(!PrintProof(context.printer(), QStringLiteral("TalvornPDF"),
                            QStringLiteral("AB12345678"), Proof{}, &error));
        QCOMPARE(error, QStringLiteral("找不到證明聯印表機 TalvornPDF"));
    }
};

QTEST_MAIN(CoreAloneTest)
#include "test_corealone.moc"
