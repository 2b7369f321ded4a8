#pragma once
#include "CorvaneTools/ECSGame/Save/BinaryStream.h"

namespace CorvaneTools::ECSGame {

/// An object that writes itself to a binary writer and reads itself back.
class IBinarySerializable {
 public:
  virtual ~IBinarySerializable() = default;
  virtual void Write(BinaryWriter& bw) const = 0;
  virtual void Read(BinaryReader& br) = 0;
};

}  // namespace CorvaneTools::ECSGame
