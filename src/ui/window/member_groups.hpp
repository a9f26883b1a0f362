#pragma once
// The member column's one list: the online, offline and bot models one after the other, each row
// with the group it stands in, so that one view builds rows only for what is on screen and the
// groups' captions come from its sections. Inserts, removals, moves and changes of the three
// models pass through as they are: a change to one member touches its own rows only.
#include <QAbstractListModel>
#include <QMetaObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <vector>

namespace quorvane::ui {

class MemberGroups : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel* online READ online WRITE set_online NOTIFY groups_changed)
    Q_PROPERTY(QAbstractItemModel* offline READ offline WRITE set_offline NOTIFY groups_changed)
    Q_PROPERTY(QAbstractItemModel* bots READ bots WRITE set_bots NOTIFY groups_changed)

public:
    //! The group of a row: "online", "offline" or "bots", under this role name.
    static constexpr int group_role = Qt::UserRole + 0x400;

    explicit MemberGroups(QObject* parent = nullptr);

    QAbstractItemModel* online() const { return groups_[0]; }
    QAbstractItemModel* offline() const { return groups_[1]; }
    QAbstractItemModel* bots() const { return groups_[2]; }
    void set_online(QAbstractItemModel* m) { set_group(0, m); }
    void set_offline(QAbstractItemModel* m) { set_group(1, m); }
    void set_bots(QAbstractItemModel* m) { set_group(2, m); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void groups_changed();

private:
    void set_group(std::size_t group, QAbstractItemModel* model);
    void follow(std::size_t group);
    int offset(std::size_t group) const;
    int count(std::size_t group) const;

    std::array<QPointer<QAbstractItemModel>, 3> groups_;
    std::array<std::vector<QMetaObject::Connection>, 3> links_;
};

}  // namespace quorvane::ui
