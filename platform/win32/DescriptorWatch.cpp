// DescriptorWatch over a Qt socket notifier, which watches any descriptor poll can.
#include "platform/win32/DescriptorWatch.h"

#include "platform/win32/QtApplication.h"

#include <QSocketNotifier>

namespace pmwin32 {

struct DescriptorWatch::Impl {
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void()> onReady;
};

DescriptorWatch::DescriptorWatch(int fd, std::function<void()> onReady) : impl(std::make_unique<Impl>())
{
    impl->onReady = std::move(onReady);
    if (fd < 0 || !ensureQtApplication())
        return;
    impl->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    Impl* state = impl.get();
    QObject::connect(state->notifier.get(), &QSocketNotifier::activated, [state] {
        // The handler may end the watch (and the state) itself: it runs on a copy.
        const std::function<void()> call = state->onReady;
        if (call)
            call();
    });
}

DescriptorWatch::~DescriptorWatch()
{
    // The owner may end the watch from its own handler, inside the notifier's signal: the
    // notifier goes once the loop is back.
    if (impl->notifier) {
        impl->notifier->setEnabled(false);
        impl->notifier->disconnect();
        impl->notifier.release()->deleteLater();
    }
}

bool DescriptorWatch::isWatching() const
{
    return impl->notifier && impl->notifier->isEnabled();
}

} // namespace pmwin32
