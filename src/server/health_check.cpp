#include "server/health_check.h"

#include <algorithm>

namespace nuv::server {

HealthCheck::HealthCheck(ScoreStore& store)
    : store_(store), prober_([this] { Probe(); }), answerer_([this] { Answer(); }) {}

HealthCheck::~HealthCheck() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wanted_.notify_all();
    changed_.notify_all();
    prober_.join();
    answerer_.join();
}

void HealthCheck::Check(std::function<void(std::optional<std::string>)> done) {
    std::unique_lock lock(mutex_);
    const Clock::time_point now = Clock::now();
    const bool probing = started_ != finished_;
    if (probing && now - startedAt_ >= kWait) {
        lock.unlock();
        return done("the database has not answered for " +
                    DurationText(std::chrono::duration_cast<std::chrono::milliseconds>(now - startedAt_)));
    }
    if (!probing && finished_ > 0 && !problem_ && now - finishedAt_ < kFresh) {
        lock.unlock();
        return done(std::nullopt);
    }
    if (!probing) {
        ++started_;
        startedAt_ = now;
        wanted_.notify_one();
    }
    waiters_.push_back({started_, now + kWait, std::move(done)});
    changed_.notify_one();
}

void HealthCheck::Probe() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wanted_.wait(lock, [&] { return stopping_ || started_ != finished_; });
        if (stopping_) return;
        const std::uint64_t probe = started_;
        lock.unlock();
        std::optional<std::string> problem = store_.Problem();
        lock.lock();
        problem_ = std::move(problem);
        finished_ = probe;
        finishedAt_ = Clock::now();
        changed_.notify_one();
    }
}

void HealthCheck::Answer() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopping_) return;
        const Clock::time_point now = Clock::now();
        std::vector<std::function<void()>> answers;
        std::optional<Clock::time_point> next;
        for (auto waiter = waiters_.begin(); waiter != waiters_.end();) {
            if (finished_ >= waiter->probe) {
                answers.push_back([done = std::move(waiter->done), problem = problem_] { done(problem); });
            } else if (now >= waiter->until) {
                answers.push_back([done = std::move(waiter->done)] {
                    done("the database did not answer within " + DurationText(kWait));
                });
            } else {
                next = next ? std::min(*next, waiter->until) : waiter->until;
                ++waiter;
                continue;
            }
            waiter = waiters_.erase(waiter);
        }
        if (!answers.empty()) {
            lock.unlock();
            for (const auto& answer : answers) answer();
            lock.lock();
            continue;
        }
        if (next) {
            changed_.wait_until(lock, *next);
        } else {
            changed_.wait(lock);
        }
    }
}

}  // namespace nuv::server
