#include "common/wait.h"

#include <QEventLoop>
#include <QTimer>

void WaitLettingEventsRun(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
