/*
 * Holds the parts of the bus that need no record type: draining queued raises, numbering record
 * types and writing error lines. Drain runs after the outermost delivery has ended, and each
 * queued record then calls back into the bus's typed Deliver.
 */
#include "foundation/events/event_bus.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include <cxxabi.h>

#include "engine/core/log.h"

namespace Kavel::Events {

EventBus::EventBus() = default;
EventBus::~EventBus() = default;

void EventBus::Drain() {
  while (!pending_.empty()) {
    // Taken off the queue before delivery, because listeners may push more records meanwhile; the
    // local pointer keeps this record alive until its last listener returns.
    std::unique_ptr<Pending> event = std::move(pending_.front());
    pending_.pop_front();
    event->Deliver(*this);
  }
}

namespace detail {

size_t NextEventTypeIndex() {
  // Indices run 0, 1, 2 in order of first use, shared by every bus in the process.
  static std::atomic<size_t> next{0};
  return next++;
}

namespace {
std::string ReadableName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}
}  // namespace

void LogListenerFailure(const std::type_info& record, const char* what) {
  engine::Log::Error("A listener of " + ReadableName(record) + " failed: " +
                     (what ? std::string(what) : std::string("an unknown exception")));
}

void LogNanPriority(const std::type_info& record) {
  engine::Log::Error("A listener of " + ReadableName(record) +
                     " subscribed with a NaN priority; it is called after all others");
}

void LogEmptyHandler(const std::type_info& record) {
  engine::Log::Error("An empty handler was subscribed to " + ReadableName(record) +
                     "; it is ignored. Bind a target and a method.");
}

}  // namespace detail
}  // namespace Kavel::Events
