#pragma once
// Collects what a chat client reports through its plain-function callback. One recorder is
// current at a time; records are adopted by a per-program function that knows their types.
// One lock guards the current recorder and its reports: a report never takes a second lock
// while the client holds its own (locks on the stack of one case may sit at the address of
// another case's, and ThreadSanitizer would see their orders as one).

#include "platform/foundation/Clock.h"
#include "support/Wait.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

struct Report {
    int code = 0;
    int arg0 = 0;
    int arg1 = 0;
    std::shared_ptr<void> record;
    template <typename T>
    const T* as() const {
        return static_cast<const T*>(record.get());
    }
};

class ReportRecorder {
public:
    // Takes ownership of a reported record (null allowed).
    using Adopt = std::shared_ptr<void> (*)(int code, void* object);

    explicit ReportRecorder(Adopt adopt = nullptr) : m_adopt(adopt) {
        std::lock_guard lock(currentLock());
        current() = this;
    }
    ~ReportRecorder() {
        std::lock_guard lock(currentLock());
        current() = nullptr;
    }
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;

    static void Callback(int nMessage, int nArg0, int nArg1, void* pObject) {
        std::lock_guard lock(currentLock());
        ReportRecorder* self = current();
        if (self == nullptr) return;
        std::shared_ptr<void> record = self->m_adopt != nullptr ? self->m_adopt(nMessage, pObject) : nullptr;
        self->m_reports.push_back(Report{nMessage, nArg0, nArg1, std::move(record)});
        self->m_cv.notify_all();
    }

    std::vector<Report> reports() const {
        std::lock_guard lock(currentLock());
        return m_reports;
    }
    std::vector<int> codes() const {
        std::lock_guard lock(currentLock());
        std::vector<int> out;
        for (const Report& r : m_reports) out.push_back(r.code);
        return out;
    }
    size_t count() const {
        std::lock_guard lock(currentLock());
        return m_reports.size();
    }
    void clear() {
        std::lock_guard lock(currentLock());
        m_reports.clear();
    }
    // True once at least `n` reports arrived.
    bool waitCount(size_t n) const {
        std::unique_lock lock(currentLock());
        return testsupport::waitFor(m_cv, lock, [&] { return m_reports.size() >= n; });
    }

private:
    static std::mutex& currentLock() {
        static std::mutex lock;
        return lock;
    }
    static ReportRecorder*& current() {
        static ReportRecorder* recorder = nullptr;
        return recorder;
    }

    Adopt m_adopt;
    mutable std::condition_variable m_cv;
    std::vector<Report> m_reports;
};
