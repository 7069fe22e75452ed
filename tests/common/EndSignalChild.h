// A program's real window in a child process, for the tests of its end from outside (signals):
// the child's side (what it says on its standard output, what it answers on its standard input)
// and the test's side (waiting for a line it says).
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace endsignal {

// The child: one line on its standard output, at once.
inline void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The child: says "modal: <name>" for each dialog that opens (name(widget) names it), handing it
// to answer; and answers a line "state" on its standard input with state(). Lives as long as
// the object.
class Reporter
{
public:
    Reporter(std::function<QString(QWidget *)> name, std::function<void(QWidget *)> answer,
             std::function<QString()> state)
        : m_input(STDIN_FILENO, QSocketNotifier::Read)
    {
        QObject::connect(&m_watch, &QTimer::timeout, [this, name, answer] {
            QWidget *m = QApplication::activeModalWidget();
            if (m && m != m_lastModal) {
                say(QStringLiteral("modal: ") + name(m));
                if (answer)
                    answer(m);
            }
            m_lastModal = m;
        });
        m_watch.start(20);
        QObject::connect(&m_input, &QSocketNotifier::activated, [this, state] {
            char buf[256];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) {
                m_input.setEnabled(false);
                return;
            }
            if (QByteArray(buf, int(n)).contains("state"))
                say(state());
        });
    }

private:
    QPointer<QWidget> m_lastModal;
    QTimer m_watch;
    QSocketNotifier m_input;
};

// The test: the rows of each end signal with each answer to the close question (columns "sig"
// and "answer": "yes", "no" or "cancel").
inline void addRows()
{
    QTest::addColumn<int>("sig");
    QTest::addColumn<QString>("answer");
    for (const auto &[sig, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGHUP, "SIGHUP"}, std::pair{SIGINT, "SIGINT"}})
        for (const char *answer : {"yes", "no", "cancel"})
            QTest::newRow(QByteArray(name) + ", " + answer) << sig << QString::fromLatin1(answer);
}

// The test: waits (bounded) for a line of the child's standard output; the lines before it are
// read, the later ones are left for the next call.
inline bool waitForLine(QProcess &p, const QByteArray &line)
{
    QByteArray seen;
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        while (p.canReadLine()) {
            const QByteArray l = p.readLine().trimmed();
            seen += l + '\n';
            if (l == line)
                return true;
        }
        if (p.state() == QProcess::NotRunning)
            break;
        p.waitForReadyRead(100);
    }
    qWarning("no line \"%s\" in: %s (stderr: %s)", line.constData(), seen.constData(), p.readAllStandardError().constData());
    return false;
}

} // namespace endsignal
