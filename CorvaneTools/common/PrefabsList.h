#pragma once
#include <algorithm>
#include <functional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace CorvaneTools {

/// Keeps a list of item views in step with a count: reuses existing items, makes copies of the
/// template under `parent` as needed, shows the first `count` and hides the rest (never destroyed).
/// A copy is the template's own template built again, so the template must come from one.
template <class TView>
void UpdatePrefabsList(std::vector<TView*>& views, int count, TView* itemTemplate, platform::SceneObject* parent,
                       const std::function<void()>& updateViews, bool findExistingItems = false) {
  if (!parent && itemTemplate) parent = itemTemplate->sceneObject().parent();
  auto contains = [&](TView* v) { return std::find(views.begin(), views.end(), v) != views.end(); };
  if (findExistingItems && views.empty() && parent)
    for (TView* v : parent->GetComponentsInChildren<TView>(true))
      if (!contains(v)) views.push_back(v);
  if (itemTemplate && parent && itemTemplate->sceneObject().parent() == parent && !contains(itemTemplate))
    views.push_back(itemTemplate);
  while (static_cast<int>(views.size()) < count) {
    platform::SceneObject* copy = platform::Engine::Current().Instantiate(itemTemplate->sceneObject(), parent);
    views.push_back(copy->GetComponent<TView>());
  }
  for (int i = 0; i < count; ++i) views[static_cast<size_t>(i)]->sceneObject().SetActive(true);
  if (updateViews) updateViews();
  for (size_t i = static_cast<size_t>(std::max(count, 0)); i < views.size(); ++i) views[i]->sceneObject().SetActive(false);
}

/// The data form: one view per data item, each updated with its item.
template <class TView, class TData>
void UpdatePrefabsList(std::vector<TView*>& views, const std::vector<TData>& data, TView* itemTemplate,
                       platform::SceneObject* parent, const std::function<void(const TData&, TView*)>& updateView,
                       bool findExistingItems = false) {
  UpdatePrefabsList<TView>(
      views, static_cast<int>(data.size()), itemTemplate, parent,
      [&] {
        for (size_t i = 0; i < data.size(); ++i) updateView(data[i], views[i]);
      },
      findExistingItems);
}

}  // namespace CorvaneTools
