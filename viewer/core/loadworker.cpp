/*
 * Runs one worker thread that takes queued load jobs one at a time and hands them to the Loader.
 * Two locks are used: jobMutex_ guards the job slot, running_ and quit_, and snapMutex_ guards the
 * published copies. A request writes the job slot, raises stop flags and wakes the thread. run()
 * takes the slot, clears the flags and runs the job unlocked, so a request arriving mid-job can
 * stop it. The publish callback set in the constructor copies the loader's state under snapMutex_,
 * and snapshot() and dateCounters() read those copies from any thread.
 */
#include "loadworker.h"

namespace vorn::viewer {

namespace {
// Returns the sinks with publish replaced, so any publish the caller supplied is dropped.
LoaderSinks withPublish(LoaderSinks sinks, std::function<void(const DataFileState&)> publish) {
    sinks.publish = std::move(publish);
    return sinks;
}
}  // namespace

// stops_ is declared before loader_, so it is constructed first and the loader receives the
// address of a live object.
LoadWorker::LoadWorker(LoaderSinks sinks)
    : loader_(withPublish(std::move(sinks),
                          [this](const DataFileState& st) {
                              std::lock_guard lock(snapMutex_);
                              published_ = st;
                              // The counters are copied in the same locked step as the state, so
                              // dateCounters() matches the last published snapshot.
                              counters_ = loader_.stampReader().counters;
                          }),
              &stops_) {
    // Started in the constructor body, after every member is built, so run() finds initialised
    // mutexes and flags.
    thread_ = std::thread([this] { run(); });
}

LoadWorker::~LoadWorker() {
    {
        std::lock_guard lock(jobMutex_);
        // quit_ ends run()'s wait, clearing job_ drops a queued job, and both stop flags ask a
        // running load to return early so the join below does not wait for a whole file.
        quit_ = true;
        job_ = JobNone;
        stops_.fullLoad = true;
        stops_.zoomLoad = true;
    }
    jobCv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void LoadWorker::requestFullLoad(const std::string& path) {
    {
        std::lock_guard lock(jobMutex_);
        // Both flags are raised so any running job, full or zoom, ends early; the new job
        // overwrites whatever was queued.
        stops_.fullLoad = true;
        stops_.zoomLoad = true;
        job_ = JobFull;
        jobPath_ = path;
    }
    jobCv_.notify_all();
}

void LoadWorker::requestZoomLoad(TimeStamp viewStart, TimeStamp viewSpan) {
    {
        std::lock_guard lock(jobMutex_);
        if (job_ == JobFull) return;  // the full load comes first and ends with a fresh view
        // Only the zoom flag is raised, so a running full load goes on; a queued zoom is replaced
        // by the newer period.
        stops_.zoomLoad = true;
        job_ = JobZoom;
        jobStart_ = viewStart;
        jobSpan_ = viewSpan;
    }
    jobCv_.notify_all();
}

// Leaves the job slot alone, so a zoom request already queued still runs next.
void LoadWorker::stopZoomLoad() { stops_.zoomLoad = true; }

void LoadWorker::stopAndWait() {
    std::unique_lock lock(jobMutex_);
    job_ = JobNone;
    stops_.fullLoad = true;
    stops_.zoomLoad = true;
    // The wait releases jobMutex_, so run() can finish its job, clear running_ and notify jobCv_.
    jobCv_.wait(lock, [this] { return !running_; });
}

void LoadWorker::waitIdle() {
    std::unique_lock lock(jobMutex_);
    // A request made while a job runs leaves job_ set, so the wait lasts through that following
    // job too.
    jobCv_.wait(lock, [this] { return !running_ && job_ == JobNone; });
}

bool LoadWorker::isBusy() const {
    std::lock_guard lock(jobMutex_);
    return running_ || job_ != JobNone;
}

DataFileState LoadWorker::snapshot() const {
    std::lock_guard lock(snapMutex_);
    return published_;
}

DateOrderCounters LoadWorker::dateCounters() const {
    std::lock_guard lock(snapMutex_);
    return counters_;
}

void LoadWorker::setRefreshInterval(std::chrono::milliseconds interval) {
    std::lock_guard lock(jobMutex_);
    loader_.setRefreshInterval(interval);
}

void LoadWorker::run() {
    std::unique_lock lock(jobMutex_);
    for (;;) {
        jobCv_.wait(lock, [this] { return quit_ || job_ != JobNone; });
        if (quit_) return;
        int job = job_;
        job_ = JobNone;
        // Flags are cleared only here, under the lock, so a request after this point raises them
        // again and stops the job just taken.
        stops_.fullLoad = false;
        stops_.zoomLoad = false;
        // The job's parameters are copied before unlocking because a later request may overwrite
        // them while the job runs.
        std::string path = jobPath_;
        TimeStamp start = jobStart_, span = jobSpan_;
        running_ = true;
        lock.unlock();
        if (job == JobFull) loader_.fullLoad(path);
        else if (job == JobZoom)
            loader_.zoomLoad(start, span);
        lock.lock();
        running_ = false;
        // Wakes stopAndWait() and waitIdle(), which wait on the same condition variable as run().
        jobCv_.notify_all();
    }
}

}  // namespace vorn::viewer
