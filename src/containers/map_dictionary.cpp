// The dictionaries themselves: one template, for 7 types of key by 13 types of value.
#include <absl/container/btree_map.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "containers/conversions.h"
#include "containers/dictionary.h"
#include "containers/node_pool.h"

namespace Vantrel::KClassLibrary::KContainers {
namespace {

/// The tree, and everything that does not depend on what its values mean.
template <class K, class Stored, class Compare>
class OrderedEntries : public IDictionary {
public:
    explicit OrderedEntries(ClassId valueClass) : IDictionary(classOfStored<K>, valueClass) {}

    std::uint64_t size() const final { return entries_.size(); }

    void insert(const kaArray* key, const kaArray* value) final {
        K newKey(keyFromArray<K>(key));
        Stored newValue = store(value);
        lastFound_.reset();
        // Copies and saved forms come in ascending order, and so do many users' keys.
        entries_.insert_or_assign(entries_.end(), std::move(newKey), std::move(newValue));
    }

    kaArray* at(const kaArray* key) const final {
        const auto entry = find(keyFromArray<K>(key));
        if (entry == entries_.end()) raiseNoKey();
        return retrieve(entry->second);
    }

    void clear() final {
        lastFound_.reset();
        entries_.clear();
        nodes_.release();
    }

    kaArray* keys() const final {
        return cellRowOf([](const Entry& entry) { return arrayFromValue(entry.first); });
    }

    kaArray* values() const final {
        return cellRowOf([this](const Entry& entry) { return retrieve(entry.second); });
    }

    void copyTo(IDictionary& target) const final {
        for (const auto& [key, value] : entries_) {
            utLongjmpIfInterruptPending();
            target.insert(ArrayPtr(arrayFromValue(key)), ArrayPtr(retrieve(value)));
        }
    }

private:
    using Entry = std::pair<const K, Stored>;

    virtual Stored store(const kaArray* value) const = 0;
    virtual kaArray* retrieve(const Stored& value) const = 0;

    bool contains(const kaArray* key) const final {
        const auto converted = tryKeyFromArray<K>(key);
        return converted && entries_.contains(*converted);
    }

    void erase(const kaArray* key) final {
        lastFound_.reset();
        entries_.erase(entries_.find(keyFromArray<K>(key)));
        if (entries_.empty()) nodes_.release();
    }

    /// Many users read the entries in the order of their keys, so the entry after the one found
    /// last is tried first.
    auto find(const KeyView<K>& key) const {
        const auto& less = entries_.key_comp();
        if (lastFound_) {
            const auto next = std::next(*lastFound_);
            if (next != entries_.end() && !less(key, next->first) && !less(next->first, key)) {
                return *(lastFound_ = next);
            }
        }
        const auto entry = entries_.find(key);
        lastFound_ = entry == entries_.end() ? std::nullopt : std::optional(entry);
        return entry;
    }

    kaArray* cellRowOf(auto arrayFromEntry) const {
        kaArray* row = kaCreateCellMatrix(1, entries_.size());
        std::size_t index = 0;
        for (const Entry& entry : entries_) kaSetCell(row, index++, arrayFromEntry(entry));
        return row;
    }

    // Declared first, it outlives the nodes that it holds.
    NodePool nodes_;
    // A B-tree keeps neighbouring entries together in a node, so a search reads a few nodes and
    // not one for each comparison; it orders and walks them as a std::map would.
    absl::btree_map<K, Stored, Compare, PoolAllocator<Entry>> entries_{
        Compare(), PoolAllocator<Entry>(nodes_)};
    // Any change to the entries forgets it.
    mutable std::optional<typename decltype(entries_)::const_iterator> lastFound_;
};

/// A number of any class. It takes no more of a node than the smallest would, and lets the eleven
/// dictionaries of numbers share the code of one tree.
class StoredNumber {
public:
    StoredNumber() = default;
    template <Element T>
    StoredNumber(T number) {
        std::memcpy(&bits_, &number, sizeof number);
    }
    template <Element T>
    operator T() const {
        T number;
        std::memcpy(&number, &bits_, sizeof number);
        return number;
    }

private:
    std::uint64_t bits_ = 0;
};

template <class V>
using StoredAs = std::conditional_t<Element<V>, StoredNumber, V>;

/// Byte strings are looked up by their views. The plain order of numbers lets the tree search a
/// node from its start, which is quicker than halving it.
template <class K>
using KeyOrder = std::conditional_t<std::same_as<K, ByteString>, std::less<>, std::less<K>>;

template <class K, class V, class Compare = KeyOrder<K>>
class MapDictionary final : public OrderedEntries<K, StoredAs<V>, Compare> {
public:
    MapDictionary() : MapDictionary::OrderedEntries(classOfStored<V>) {}

private:
    StoredAs<V> store(const kaArray* value) const override { return valueFromArray<V>(value); }
    kaArray* retrieve(const StoredAs<V>& value) const override { return arrayFromValue<V>(value); }
};

/// Unlike `std::make_unique`, this does not instantiate a smart pointer for every dictionary.
template <class K, class V>
std::unique_ptr<IDictionary> makeDictionary() {
    return std::unique_ptr<IDictionary>(new MapDictionary<K, V>);
}

template <class K>
std::unique_ptr<IDictionary> createKeyedDictionary(ClassId valueClass) {
    if (!isPlainClass(valueClass)) return makeDictionary<K, ArrayPtr>();
    return visitElementType(valueClass, []<class T>(T) {
        return makeDictionary<K, std::conditional_t<std::same_as<T, char16_t>, ByteString, T>>();
    });
}

}  // namespace

std::unique_ptr<IDictionary> createDictionary(ClassId keyClass, ClassId valueClass) {
    switch (keyClass) {
        case ClassId::Logical:
        case ClassId::Int8:
        case ClassId::Uint8:
        case ClassId::Int16:
        case ClassId::Uint16:
        case ClassId::Double: return createKeyedDictionary<double>(valueClass);
        case ClassId::Single: return createKeyedDictionary<float>(valueClass);
        case ClassId::Char: return createKeyedDictionary<ByteString>(valueClass);
        case ClassId::Int32: return createKeyedDictionary<std::int32_t>(valueClass);
        case ClassId::Uint32: return createKeyedDictionary<std::uint32_t>(valueClass);
        case ClassId::Int64: return createKeyedDictionary<std::int64_t>(valueClass);
        case ClassId::Uint64: return createKeyedDictionary<std::uint64_t>(valueClass);
        default:
            kaErrMsgIdAndTxt("KORVEX:Containers:Map:KeysUnsupportedType",
                             "Unsupported key specified.  See documentation for valid key types.");
    }
}

}  // namespace Vantrel::KClassLibrary::KContainers
