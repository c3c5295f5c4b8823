#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The platform's alert, which a host shows its own way. Library code describes an alert
// and hands it to the shared presenter; the host replaces the presenter with one that
// shows a dialog and calls onButton with the index of the button pressed. Without a
// host's presenter, alerts are kept (the most recent kMaxShownAlerts) and written to
// stderr, one line each, so that a command-line host sees them. Thread-safe; the
// presenter runs on the thread that shows the alert, with no lock held.

namespace plexa {

struct Alert {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    // The index in `buttons` of the one pressed; may be empty.
    std::function<void(size_t)> onButton;
};

class AlertPresenter {
public:
    using Presenter = std::function<void(const Alert&)>;
    static constexpr size_t kMaxShownAlerts = 100;

    // The process's presenter, made on first use.
    static AlertPresenter& shared();

    AlertPresenter() = default;
    AlertPresenter(const AlertPresenter&) = delete;
    AlertPresenter& operator=(const AlertPresenter&) = delete;

    // An empty function brings the default presenter back.
    void setPresenter(Presenter presenter);
    void show(const Alert& alert);

    // What the default presenter showed, oldest first.
    std::vector<Alert> shownAlerts() const;
    void clearShownAlerts();

    // The alert as the default presenter writes it: one line, whatever the texts hold.
    static std::string describe(const Alert& alert);

private:
    void record(const Alert& alert);

    mutable std::mutex mutex_;
    Presenter presenter_;
    std::vector<Alert> shown_;
};

} // namespace plexa
