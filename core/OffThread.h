// Work that must not stall the window's thread (sorting or filtering a
// million rows, building the text of a large copy, writing a CSV file), run
// on Qt's thread pool.
// `work` takes a QPromise to poll for cancellation and returns a whole value;
// it gets only whole values or immutable shared ones, and throws nothing
// (exceptions do not cross threads: a failure is part of its result). `done`
// receives the result on `receiver`'s thread, and never once `receiver` is
// gone or the returned future was cancelled. Threads: `receiver`'s (the
// window thread) calls it; `work` runs on the pool.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>
#include <memory>

template <typename Result, typename Work, typename Done>
QFuture<Result> runOffThread(QObject *receiver, Work work, Done done)
{
    // Shared: the pool takes only copyable work.
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    auto *watcher = new QFutureWatcher<Result>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, receiver, [watcher, done = std::move(done)]() mutable {
        watcher->deleteLater();
        QFuture<Result> finished = watcher->future();
        if (!finished.isCanceled() && finished.resultCount() > 0)
            done(finished.takeResult());
    });
    watcher->setFuture(future);
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        promise->addResult(work(*promise));
        promise->finish();
    });
    return future;
}
