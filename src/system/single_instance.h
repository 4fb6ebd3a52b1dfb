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
    HandedOver,  // the running one was asked to come back
    NoAnswer,    // another one holds the claim but could not be reached
  };
  virtual ~SingleInstance() = default;
  virtual Outcome Claim() = 0;
  // Runs on the event loop each time a later start asks for the window; only after First.
  virtual void OnActivate(std::function<void()> handler) = 0;
};

// Instances with the same key exclude each other; the key is what they must not share (the
// settings folder).
std::unique_ptr<SingleInstance> CreateSingleInstance(const QString& key);
