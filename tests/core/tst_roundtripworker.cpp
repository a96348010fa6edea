// The machinery under the monitor, on its own: the worker runs jobs in order
// on its thread and lets them finish at stop, or abandons a job that does not
// return; a closed mailbox drops what arrives; a cancel breaks a statement
// running on a session attached from another thread.
#include "ClientStart.h"
#include "Mailbox.h"
#include "RoundTripWorker.h"
#include "RoundTrips.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class tst_RoundTripWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        startClientLibrary();
    }

    void init()
    {
        standinReset();
    }

    // Jobs posted before stop() all run, in order, on the worker's thread;
    // a job posted after it never runs.
    void stopRunsThePostedJobsInOrder_data()
    {
        QTest::addColumn<int>("jobs");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("many") << 500;
    }
    void stopRunsThePostedJobsInOrder()
    {
        QFETCH(int, jobs);
        std::mutex mutex;
        std::vector<int> ran;
        std::atomic<bool> onThisThread{false};
        QThread *const here = QThread::currentThread();
        RoundTripWorker worker;
        for (int job = 0; job < jobs; ++job)
            worker.post([&, job] {
                onThisThread = onThisThread || QThread::currentThread() == here;
                const std::lock_guard lock(mutex);
                ran.push_back(job);
            });

        QVERIFY(worker.stop(std::chrono::seconds(10)));
        worker.post([&] { ran.push_back(-1); });
        QTest::qWait(20);

        std::vector<int> expected(std::size_t(jobs), 0);
        for (int job = 0; job < jobs; ++job)
            expected[std::size_t(job)] = job;
        QCOMPARE(ran, expected);
        QVERIFY(!onThisThread);
        QVERIFY(worker.stop(std::chrono::milliseconds(0))); // again: nothing left to stop
    }

    // A job that does not return in time is abandoned: stop() returns at its
    // bound, and the thread goes on to run what was posted after it.
    void stopAbandonsAJobThatDoesNotReturn()
    {
        QSemaphore release;
        std::atomic<bool> laterJobRan{false};
        RoundTripWorker worker;
        worker.post([&release] { release.acquire(); });
        worker.post([&laterJobRan] { laterJobRan = true; });

        QElapsedTimer timer;
        timer.start();
        QVERIFY(!worker.stop(std::chrono::milliseconds(100)));
        QVERIFY2(timer.elapsed() < 1000, QByteArray::number(timer.elapsed()).constData());
        QVERIFY(RoundTripWorker::anyAbandoned());
        QVERIFY(!laterJobRan);

        release.release();
        QTRY_VERIFY(laterJobRan);
    }

    // What is delivered runs on the receiver's thread while the mailbox is
    // open, and is dropped once it is closed, from whichever thread it comes.
    void closedMailboxDrops_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("fromAnotherThread");
        QTest::newRow("open, this thread") << false << false;
        QTest::newRow("open, another thread") << false << true;
        QTest::newRow("closed, this thread") << true << false;
        QTest::newRow("closed, another thread") << true << true;
    }
    void closedMailboxDrops()
    {
        QFETCH(bool, closed);
        QFETCH(bool, fromAnotherThread);
        QObject receiver;
        Mailbox mailbox(&receiver);
        if (closed)
            mailbox.close();
        int delivered = 0;
        QThread *ranOn = nullptr;
        const auto deliver = [&] {
            mailbox.deliver([&] {
                ++delivered;
                ranOn = QThread::currentThread();
            });
        };
        if (fromAnotherThread)
            std::thread(deliver).join();
        else
            deliver();
        QTest::qWait(20);
        QCOMPARE(delivered, closed ? 0 : 1);
        if (!closed)
            QCOMPARE(ranOn, QThread::currentThread());
    }

    // The session is attached on the thread that runs the statement; a
    // request from this thread breaks the statement (ORA-01013) while it is
    // attached and touches nothing once it is detached.
    void cancellationBreaksTheAttachedSession_data()
    {
        QTest::addColumn<bool>("attached");
        QTest::newRow("attached") << true;
        QTest::newRow("detached") << false;
    }
    void cancellationBreaksTheAttachedSession()
    {
        QFETCH(bool, attached);
        Cancellation cancellation;
        std::optional<Failure> failure;
        std::atomic<bool> ready{false};
        // Set before the statement starts: its first fetch waits, and a
        // fetch counted is a fetch waiting.
        QCOMPARE(standinConfigure("fetchDelayMs:dual=60000"), 0);
        std::thread runner([&] {
            SessionHolder session;
            session.open({QStringLiteral("system"), QStringLiteral("manager"), QString(), 0});
            cancellation.attach(session.breakTarget());
            if (!attached) {
                cancellation.attach(nullptr);
                ready = true;
                return;
            }
            try {
                session.run("select level n from dual connect by level <= 10000\r\n");
            } catch (const Failure &caught) {
                failure = caught;
            }
            cancellation.attach(nullptr);
        });
        if (attached)
            QTRY_VERIFY_WITH_TIMEOUT(standinCounts().fetch > 0, 10000);
        else
            QTRY_VERIFY(ready);

        QElapsedTimer timer;
        timer.start();
        cancellation.request();
        runner.join();

        QVERIFY(cancellation.requested());
        QVERIFY2(timer.elapsed() < 10000, QByteArray::number(timer.elapsed()).constData());
        QCOMPARE(standinCounts().breaks, attached ? 1L : 0L);
        QCOMPARE(failure ? failure->oracleCode() : 0, attached ? 1013 : 0);
        QCOMPARE(standinCounts().liveSessions, 0L);
        VERIFY_STANDIN_RELEASED();
    }
};

QTEST_GUILESS_MAIN(tst_RoundTripWorker)
#include "tst_roundtripworker.moc"
