#pragma once
// One job at a time on a worker thread of its own, for a window part that shows the latest
// outcome of a long computation (an optimised plan, a project's plan): a newer job cancels the
// running one, an outcome is handed over on the window's thread only while its job is still
// the latest, and the owner waits for the worker to let go before it goes.

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <utility>

namespace korvane {

template <class Outcome>
class WorkerJob final {
public:
    // Runs on the worker; `cancel` turns true when a newer job makes this one useless. It
    // reports its failures in its outcome rather than throwing them.
    using Work = std::function<Outcome(const std::atomic<bool>& cancel)>;

    // `owner`: the object the outcome is handed to, on its thread; it holds this runner.
    explicit WorkerJob(QObject* owner)
        : m_owner(owner) {
        // One worker: a cancelled job stops within a step, and the next one queues behind it.
        m_pool.setMaxThreadCount(1);
    }
    Q_DISABLE_COPY_MOVE(WorkerJob)
    // The worker hands its outcome to the owner: it must be done before the owner goes.
    ~WorkerJob() {
        cancel();
        m_pool.waitForDone();
    }

    // Starts `work`, the running job cancelled. `finished` runs on the owner's thread when the
    // outcome is there, unless a newer job or cancel() came meanwhile.
    void start(Work work, std::function<void()> finished) {
        cancel();
        auto job = std::make_shared<Job>();
        job->outcome = job->promise.get_future().share();
        m_job = job;
        m_pool.start([this, job, work = std::move(work), finished = std::move(finished)] {
            try {
                job->promise.set_value(work(job->cancel));
            } catch (...) {
                job->promise.set_exception(std::current_exception());
            }
            QMetaObject::invokeMethod(
                m_owner,
                [this, job, finished] {
                    if (job == m_job)
                        finished();
                },
                Qt::QueuedConnection);
        });
    }

    // The running job, if any, is told to stop and its outcome will never be handed over.
    void cancel() {
        if (m_job)
            m_job->cancel = true;
        m_job.reset();
    }

    // Whether a job was started since the last cancel() (running or done).
    bool active() const { return m_job != nullptr; }

    // Waits up to `wait` for the latest job; true when its outcome is there.
    bool waitFor(std::chrono::milliseconds wait) const {
        return m_job && m_job->outcome.wait_for(wait) == std::future_status::ready;
    }

    // The latest job's outcome once it is there, else nullptr. The work reports its own
    // failures in its outcome; one that throws all the same hands nothing over.
    const Outcome* outcome() const {
        if (!waitFor(std::chrono::milliseconds(0)))
            return nullptr;
        try {
            return &m_job->outcome.get();
        } catch (...) {
            return nullptr;
        }
    }

private:
    struct Job {
        std::atomic<bool> cancel{false};
        std::promise<Outcome> promise;
        std::shared_future<Outcome> outcome;
    };

    QObject* m_owner;
    QThreadPool m_pool;
    std::shared_ptr<Job> m_job; // the latest job, running or done
};

} // namespace korvane
