/*
 * Makes the root view on the first view() call: loadView builds it, a plain View stands in if
 * loadView sets none, and then viewDidLoad runs once.
 */
#include "Platform/UI/ViewController.h"

namespace plexa {

const std::shared_ptr<View>& ViewController::view()
{
    if (!view_) {
        loadView();
        if (!view_)
            view_ = std::make_shared<View>();
        viewDidLoad();
    }
    return view_;
}

void ViewController::loadView()
{
    auto root = std::make_shared<View>();
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    view_ = std::move(root);
}

} // namespace plexa
