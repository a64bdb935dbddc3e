#pragma once

#include <map>
#include <mutex>
#include <utility>

namespace zbk {

// Process-wide key/value lookups, one mutex-guarded map per combination of key, value and
// map type. A lookup of an absent key answers with the caller's default without storing it.
template <typename K, typename V, typename Map = std::map<K, V>> class global_storage {
public:
    global_storage() = delete;

    static V get(const K& key, V default_value)
    {
        std::lock_guard<std::mutex> guard(lock());
        const Map& map = data();
        auto it = map.find(key);
        if (it == map.end())
            return default_value;
        return it->second;
    }

    static void set(const K& key, V value)
    {
        std::lock_guard<std::mutex> guard(lock());
        data()[key] = std::move(value);
    }

    static Map& data()
    {
        static Map map;
        return map;
    }

    static std::mutex& lock()
    {
        static std::mutex mutex;
        return mutex;
    }
};

} // namespace zbk
