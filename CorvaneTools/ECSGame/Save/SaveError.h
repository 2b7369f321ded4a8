#pragma once
#include "platform/core/Log.h"

namespace CorvaneTools::ECSGame {

/// Raised for save data that cannot be read or written: a corrupt or cut-off file, a value that
/// has no encoding, an image that disagrees with its description. Carries the stack where raised.
class SaveError : public platform::StackError {
 public:
  using StackError::StackError;
};

/// Raised when a read needs more bytes than the stream has left.
class EndOfStreamError : public SaveError {
 public:
  using SaveError::SaveError;
};

/// Raised when the image cannot be matched to the current program's types.
class MigrationError : public SaveError {
 public:
  using SaveError::SaveError;
};

}  // namespace CorvaneTools::ECSGame
