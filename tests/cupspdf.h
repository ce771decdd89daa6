#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

// The PDFs of the cups-pdf queue TalvornPDF. The queue and its folder are shared with every other
// run on the machine, and cups-pdf names a file after its job's title alone: a test gives its job
// a title no other run uses, and reads only the file of that name.

// The home of the job's owner. Under Wine the owner is the Linux user, whose home Wine gives as
// WINEHOMEDIR ("\??\Z:\root").
inline QString JobOwnerHome() {
#ifdef Q_OS_WIN
    QString home = qEnvironmentVariable("WINEHOMEDIR");
    if (home.startsWith(QStringLiteral("\\??\\"))) home = home.mid(4);
    return QDir::fromNativeSeparators(home);
#else
    return QDir::homePath();
#endif
}

// The folder cups-pdf writes to: "Out" of its configuration, ${HOME} being the job owner's home.
inline QString CupsPdfFolder() {
    QString folder = QStringLiteral("${HOME}/PDF");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : conf.readAll().split('\n')) {
            if (line.startsWith("Out ")) folder = QString::fromUtf8(line.mid(4).trimmed());
        }
    }
    return folder.replace(QStringLiteral("${HOME}"), JobOwnerHome());
}

// Eight digits drawn at random: a title (or an invoice number in one) that no other run on the
// machine prints at the same time.
inline QString UniqueDigits() {
    return QString::number(QRandomGenerator::system()->bounded(10000000, 100000000));
}

// The file whose name holds the label, once it is whole: cups-pdf writes it as the job goes, and
// it ends with its "%%EOF" mark. Empty when there is none within a minute.
inline QString WaitForPdf(const QString& label) {
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        const QStringList found =
            QDir(CupsPdfFolder()).entryList({u'*' + label + QStringLiteral("*.pdf")}, QDir::Files);
        if (!found.isEmpty()) {
            const QString path = CupsPdfFolder() + u'/' + found.first();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && file.readAll().trimmed().endsWith("%%EOF")) {
                return path;
            }
        }
        QTest::qWait(200);
    }
    return {};
}
