list(APPEND QUORVANE_CORE_SOURCES
  src/state/rules/friend_comparisons.cpp
  src/state/rules/reducer_predicates.cpp
  src/state/rules/search_predicates.cpp
  src/state/rules/live_scopes.cpp
  src/state/rules/auth_form.cpp
)
