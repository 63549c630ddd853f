// The LoadWorker runs the loader's jobs on its own thread so that the window stays live while a
// large file is read. The GUI queues a job (a full load of a path, or a zoom load of a period);
// a full load stops whatever runs and outranks a zoom request not yet taken; a zoom request stops
// a running zoom load. The thread waits for jobs for the worker's whole life, so a request made
// while a job is finishing is taken next, never lost. The GUI reads the loader's state only
// through snapshot(), a copy made under a lock at the loader's refresh points.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "loader.h"

namespace vorn::viewer {

class LoadWorker {
public:
    // sinks.publish is supplied by the worker itself; the other sinks run on the worker thread.
    explicit LoadWorker(LoaderSinks sinks);
    ~LoadWorker();
    LoadWorker(const LoadWorker&) = delete;
    LoadWorker& operator=(const LoadWorker&) = delete;

    void requestFullLoad(const std::string& path);
    void requestZoomLoad(TimeStamp viewStart, TimeStamp viewSpan);
    void stopZoomLoad();
    // Stops any job and waits until the worker holds no file (before the file is erased, say).
    void stopAndWait();
    // Waits until no job is queued or running (tests, and the end of the program).
    void waitIdle();

    bool isBusy() const;
    DataFileState snapshot() const;
    DateOrderCounters dateCounters() const;
    void setRefreshInterval(std::chrono::milliseconds interval);

private:
    enum Job { JobNone = 0, JobFull = 1, JobZoom = 2 };
    void run();

    StopFlags stops_;
    Loader loader_;

    mutable std::mutex jobMutex_;
    std::condition_variable jobCv_;
    int job_ = JobNone;
    bool running_ = false;
    bool quit_ = false;
    std::string jobPath_;
    TimeStamp jobStart_ = 0, jobSpan_ = 0;

    mutable std::mutex snapMutex_;
    DataFileState published_;
    DateOrderCounters counters_;

    std::thread thread_;
};

}  // namespace vorn::viewer
