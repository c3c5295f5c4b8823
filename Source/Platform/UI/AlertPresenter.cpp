/*
 * Sends each alert either to the host's presenter or, when none is set, down a default path that
 * writes it to stderr as one line and keeps it in a bounded history. show copies the presenter
 * under the mutex and calls the copy after unlocking. A presenter may therefore call setPresenter
 * or show itself without blocking on the non-recursive mutex. describe is static and touches no
 * shared state.
 */
#include "Platform/UI/AlertPresenter.h"

#include <algorithm>
#include <cstdio>

namespace plexa {

namespace {

// Line breaks and other control characters become spaces.
std::string oneLine(const std::string& text)
{
    std::string line = text;
    // The cast to unsigned char keeps bytes of 0x80 and up (parts of multi-byte UTF-8) out of the
    // range, so only ASCII control bytes are replaced, one for one, and the length stays the same.
    std::replace_if(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, ' ');
    return line;
}

} // namespace

AlertPresenter& AlertPresenter::shared()
{
    // A function-local static, so construction happens once and the language makes that first call
    // thread-safe.
    static AlertPresenter presenter;
    return presenter;
}

void AlertPresenter::setPresenter(Presenter presenter)
{
    std::lock_guard lock(mutex_);
    presenter_ = std::move(presenter);
}

void AlertPresenter::show(const Alert& alert)
{
    Presenter presenter;
    {
        std::lock_guard lock(mutex_);
        presenter = presenter_;
    }
    if (presenter)
        presenter(alert);
    else
        record(alert);
}

void AlertPresenter::record(const Alert& alert)
{
    const std::string line = describe(alert) + "\n";
    // Written before the lock is taken, so stderr output never holds up other callers.
    std::fputs(line.c_str(), stderr);
    std::lock_guard lock(mutex_);
    // Dropping the oldest first keeps shown_ at no more than kMaxShownAlerts entries.
    if (shown_.size() >= kMaxShownAlerts)
        shown_.erase(shown_.begin());
    shown_.push_back(alert);
}

std::vector<Alert> AlertPresenter::shownAlerts() const
{
    std::lock_guard lock(mutex_);
    return shown_;
}

void AlertPresenter::clearShownAlerts()
{
    std::lock_guard lock(mutex_);
    shown_.clear();
}

std::string AlertPresenter::describe(const Alert& alert)
{
    std::string line = "Alert: " + oneLine(alert.title);
    if (!alert.message.empty())
        line += ": " + oneLine(alert.message);
    for (const auto& button : alert.buttons)
        line += " [" + oneLine(button) + "]";
    return line;
}

} // namespace plexa
