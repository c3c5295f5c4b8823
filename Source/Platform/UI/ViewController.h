#pragma once

#include "Platform/UI/View.h"

#include <memory>

// Owns a screen's root view, made on first use: loadView makes it, then viewDidLoad
// lets a subclass fill it. The host puts view() into its window, sizes it, and calls
// viewWillAppear before it first shows it. Main thread only.

namespace plexa {

class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    ViewController() = default;
    virtual ~ViewController() = default;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    const std::shared_ptr<View>& view();
    bool isViewLoaded() const { return view_ != nullptr; }

    // A plain view that follows its superview's size.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}

protected:
    void setView(std::shared_ptr<View> view) { view_ = std::move(view); }

private:
    std::shared_ptr<View> view_;
};

} // namespace plexa
