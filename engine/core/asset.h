#pragma once
// Shared data assets: loaded once per run from content, shared by reference, identified by
// their content path. Their runtime state starts fresh in every run (every world).

#include <string>

#include "engine/core/object.h"
#include "engine/core/reflection.h"

namespace engine {

class Asset : public Object {
  ENGINE_TYPE(Asset, Object)
 public:
  // The content path it was loaded from ("assets/variables.asset.json"); empty for assets made
  // at run time.
  const std::string& path() const { return path_; }

 protected:
  // Called once the asset is loaded (or created) and its fields are set.
  virtual void OnEnable() {}

 private:
  friend class Content;
  std::string path_;
};

}  // namespace engine
