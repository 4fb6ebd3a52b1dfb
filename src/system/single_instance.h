// SPDX-License-Identifier: MIT
// One running program per user and settings file: a later start asks the running one to bring
// its window back and leaves, so two windows never overwrite each other's settings.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class SingleInstance {
 public:
  enum class Outcome {
    First,       // this process is now the running one
    HandedOver,  // the running one brought its window back
    NoAnswer,    // another one holds the claim but did not answer in time
    Refused,     // the claim's files cannot be trusted; Problem() says which and why
  };
  virtual ~SingleInstance() = default;
  // Blocks for a few seconds at most.
  virtual Outcome Claim() = 0;
  // Runs on the event loop each time a later start asks for the window; only after First. A
  // later start is told its request was met only once this has run.
  virtual void OnActivate(std::function<void()> handler) = 0;
  // The window has begun closing: later starts are no longer answered, they wait for the claim
  // instead and open a window of their own. Also done on destruction.
  virtual void StopAnswering() {}
  // After Refused: one line naming the file or folder that cannot be used, and why.
  virtual QString Problem() const { return {}; }
};

// Instances with the same key exclude each other; the key is what they must not share (the
// settings folder).
std::unique_ptr<SingleInstance> CreateSingleInstance(const QString& key);
