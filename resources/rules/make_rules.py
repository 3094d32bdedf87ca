#!/usr/bin/env python3
"""Writes the audit rule rows of the library (data/library/tRelation.tsv and tRelationUse.tsv).

A rule is an SQL expression run against the workbook: it yields -1 when it holds. Amounts are read
through coalesce(x,0) and compared after rounding to two decimals. Run from the resources folder:
    python3 rules/make_rules.py
The output files are committed; edit this script, run it, and commit both.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'data', 'library')

rules = []   # (no, type, tables, relation, condition, explanation)
uses = []    # (no, intension, level, projtype, module)


def add(no, vtype, tables, relation, explanation, uses_of, condition=''):
    rules.append((no, vtype, tables, relation, condition, explanation))
    for intension, ptype, module in uses_of:
        uses.append((no, intension, 1, ptype, module))


def two(n):
    return '%02d' % n


def v(expr):
    return 'coalesce(%s,0)' % expr


def eq(a, b):
    return 'round(%s,2) = round(%s,2)' % (a, b)


def holds(*conds):
    return 'CASE WHEN ' + ' AND '.join(conds) + ' THEN -1 ELSE 0 END'


def total(t, row, col, parts):
    return eq(v('%s.F%s%s' % (t, two(row), two(col))), '+'.join(v('%s.F%s%s' % (t, two(r), two(col))) for r in parts))


def not_empty(t, col):
    return "trim(coalesce(%s.%s,''))<>''" % (t, col)


GROUPS = ['承担单位', '参与单位', '合作单位']
AMOUNTS = ['预算批复数', '预算调整数', '实际支出数', '结余']
ROW_TOTALS = [
    (1, [2, 24], '支出合计不等于直接费用与间接费用之和'),
    (2, [3] + list(range(7, 17)) + [23], '直接费用不等于各直接费用科目之和'),
    (3, [4, 5, 6], '设备费不等于购置、试制、改造与租赁设备费之和'),
    (16, list(range(17, 23)), '基本建设费不等于其各项之和'),
]
SOURCES = ['中央财政资金', '地方财政资金', '单位自筹资金', '其他资金']

# ---------------------------------------------------------------------------------------------
# Modules N and M (the audit module is a twin of income and expenditure with tBM tables).
for module, base in (('N', 1000), ('M', 2000)):
    P = 'tB%sD' % module
    no = base
    t5 = '[项目（课题）分年度支出情况表（表5）]'
    t6 = '[项目（课题）支出决算及后续支出情况表（表6）]'
    b1 = '[项目(课题)基本情况表（表1）]'
    for T in ('E', 'D'):
        cover = 'T%s%s0' % (P[1:], T)
        basic = '%s%s01' % (P, T)
        no += 1
        add(no, 'T', cover, holds(not_empty(cover, 'C01')), '[封面]承担单位不能为空', [(0, T, module)])
        no += 1
        add(no, 'T', cover, holds(v(cover + '.F05') + '>0', v(cover + '.F06') + '>0'),
            '[封面]项目（课题）起止时间未填写完整', [(0, T, module)])
        no += 1
        add(no, 'T', cover, holds(v(cover + '.F06') + '>=' + v(cover + '.F05')),
            '[封面]项目（课题）结束日期不能早于起始日期', [(0, T, module)])
        no += 1
        add(no, 'T', basic, holds(not_empty(basic, 'C03')), b1 + '承担单位名称不能为空', [(0, T, module)])
        no += 1
        add(no, 'T', basic, holds(not_empty(basic, 'C18')), b1 + '项目（课题）负责人姓名未填写', [(1, T, module)])
        if module == 'N':
            assets = 'TBND%s09' % T
            no += 1
            add(no, 'M', assets, holds(not_empty(assets, 'C01')), '[项目（课题）形成资产明细表（表8）]资产名称不能为空',
                [(0, T, module)])
            no += 1
            add(no, 'T', assets + 'F', holds(eq(v(assets + 'F.F0305'), v(assets + 'F.F0105') + '+' + v(assets + 'F.F0205'))),
                '[项目（课题）形成资产明细表（表8）]资产合计不等于明细资产与其他零星资产之和', [(0, T, module)])
    # 表7 of base projects: one row per receiving unit.
    pay = P + 'E08'
    no += 1
    add(no, 'M', pay, holds(not_empty(pay, 'C01')), '[项目(课题)经费对外拨付明细表（表7）]接收单位名称不能为空', [(0, 'E', module)])
    no += 1
    add(no, 'M', pay, holds(*[eq(v('%s.F%s' % (pay, two(t))), '+'.join(v('%s.F%s' % (pay, two(t + k))) for k in range(1, 5)))
                             for t in (3, 8, 13)]),
        '[项目(课题)经费对外拨付明细表（表7）]合计不等于中央财政、地方财政、单位自筹和其他资金之和', [(0, 'E', module)])
    # 表6: later expenditure (02, 04, 06) and balance (03, 05, 07) of the three groups, columns 01 and 02.
    for g in range(3):
        for k, what in ((2 + 2 * g, '后续支出'), (3 + 2 * g, '结余')):
            t = '%sE%s' % (P, two(k))
            for row, parts, text in ROW_TOTALS:
                no += 1
                add(no, 'T', t, holds(*[total(t, row, c, parts) for c in (1, 2)]),
                    t6 + GROUPS[g] + what + '：' + text, [(0, 'E', module)])
        # 表6 shows the adjusted budget and the expenditure summed over the years (yearly tables
        # 4(g-1)+2 and 4(g-1)+3); the balance is adjusted less spent less later expenditure.
        later, bal = '%sE%s' % (P, two(2 + 2 * g)), '%sE%s' % (P, two(3 + 2 * g))
        leaves = [r for r in range(4, 25) if r != 16]

        def years(k, r, c):
            return ("(select coalesce(sum(y.F%s%s),0) from %sF%s y where y.sProjID=%s.sProjID and y.iYear<>0)"
                    % (two(r), two(c), P, two(4 * g + k), bal))
        conds = []
        for r in leaves:
            for c in (1, 2):
                conds.append(eq(v('%s.F%s%s' % (bal, two(r), two(c))),
                                '%s-%s-%s' % (years(2, r, c), years(3, r, c), v('%s.F%s%s' % (later, two(r), two(c))))))
        no += 1
        add(no, 'T', '%s,%s' % (bal, later), holds(*conds),
            t6 + GROUPS[g] + '结余不等于预算调整数减实际支出数再减后续支出', [(0, 'E', module)])
    tot = P + 'E01F'
    for f, c, text in (('F09', 1, '结余合计'), ('F10', 2, '结余中央财政资金')):
        no += 1
        add(no, 'T', '%s,%sE03,%sE05,%sE07' % (tot, P, P, P),
            holds(eq(v(tot + '.' + f), '+'.join(v('%sE%s.F01%s' % (P, two(k), two(c))) for k in (3, 5, 7)))),
            t6 + '总计的' + text + '不等于三类单位之和', [(0, 'E', module)])
    # 表2: funding arrived against the expenditure of all years (to verify).
    fund = P + 'E10'
    for k in range(4):
        spent = '+'.join("(select coalesce(sum(y.F01%s),0) from %sF%s y where y.sProjID=%s.sProjID and y.iYear<>0)"
                         % (two(k + 2), P, two(t), fund) for t in (3, 7, 11))
        no += 1
        add(no, 'T', fund, holds('round(%s,2) >= round(%s,2)' % (v('%s.F%s' % (fund, two(k + 1))), spent)),
            '[项目（课题）资金来源及使用情况表（表2）]' + SOURCES[k] + '到位数小于各年度实际支出数之和', [(1, 'E', module)])
    no += 1
    add(no, 'T', fund, holds('%s+%s+%s+%s > 0' % tuple(v('%s.F%s' % (fund, two(k))) for k in range(1, 5))),
        '[项目（课题）资金来源及使用情况表（表2）]资金到位数合计为零', [(1, 'E', module)])

    # Yearly tables of one project year (F): twelve tables, group g amount k = table 4(g-1)+k.
    for g in range(3):
        for k in range(4):
            t = '%sF%s' % (P, two(4 * g + k + 1))
            name = t5 + GROUPS[g] + AMOUNTS[k]
            for row, parts, text in ROW_TOTALS:
                no += 1
                add(no, 'T', t, holds(total(t, row, 1, parts)), name + '：' + text, [(0, 'F', module)])
            stored = [1, 2, 3, 16, 9, 10, 11, 12, 13, 15, 23] if k < 3 else [r for r in range(1, 25) if not 17 <= r <= 22]
            no += 1
            add(no, 'T', t, holds(*[eq(v('%s.F%s01' % (t, two(r))), '+'.join(v('%s.F%s%s' % (t, two(r), two(c))) for c in range(2, 6)))
                                    for r in sorted(stored)]),
                name + '：合计不等于中央财政、地方财政、单位自筹和其他资金之和', [(0, 'F', module)])
        adj, exp, bal = ('%sF%s' % (P, two(4 * g + k)) for k in (2, 3, 4))
        no += 1
        add(no, 'T', '%s,%s,%s' % (bal, adj, exp),
            holds(*[eq(v('%s.F%s01' % (bal, two(r))), '%s-%s' % (v('%s.F%s01' % (adj, two(r))), v('%s.F%s01' % (exp, two(r)))))
                    for r in range(1, 25)]),
            t5 + GROUPS[g] + '结余不等于预算调整数减实际支出数', [(0, 'F', module)])
        no += 1
        add(no, 'T', '%s,%s' % (exp, adj), holds('round(%s,2) <= round(%s,2)' % (v(exp + '.F0101'), v(adj + '.F0101'))),
            t5 + GROUPS[g] + '实际支出数超过预算调整数', [(1, 'F', module)])
    grand = P + 'F01F'
    for k in range(4):
        tabs = ['%sF%s' % (P, two(4 * g + k + 1)) for g in range(3)]
        conds = [eq(v('%s.F%s' % (grand, two(5 * k + c))), '+'.join(v('%s.F01%s' % (t, two(c))) for t in tabs)) for c in range(1, 6)]
        no += 1
        add(no, 'T', ','.join([grand] + tabs), holds(*conds), t5 + '总计的' + AMOUNTS[k] + '不等于三类单位之和', [(0, 'F', module)])
    no += 1
    add(no, 'T', grand, holds(v(grand + '.F06') + '>=0', v(grand + '.F01') + '>=0'), t5 + '预算数不能为负数', [(0, 'F', module)])

# ---------------------------------------------------------------------------------------------
# Module P: 附表2 of base projects, the cover and the conclusion.
no = 3000
ta = '[项目（课题）支出情况财务验收认定表（附表2）]'
PA = ['预算批复数', '预算调整数', '财务验收认定支出', '结余', '财务验收认定后续支出', '认定结余']
for T in ('E', 'D'):
    cover = 'tBPD%s0' % T
    no += 1
    add(no, 'T', cover, holds(not_empty(cover, 'C01')), '[封面]承担单位不能为空', [(0, T, 'P')])
    no += 1
    add(no, 'T', cover, holds(v(cover + '.F04') + '>=' + v(cover + '.F03')), '[封面]项目（课题）结束日期不能早于起始日期',
        [(0, T, 'P')])
for g in range(3):
    for j in range(6):
        t = 'tBPDE%s' % two(6 * g + j + 1)
        name = ta + GROUPS[g] + PA[j]
        no += 1
        add(no, 'T', t, holds(*[total(t, row, c, parts) for row, parts, _ in ROW_TOTALS for c in range(1, 6)]),
            name + '：支出合计、直接费用、设备费或基本建设费不等于其明细科目之和', [(0, 'E', 'P')])
        no += 1
        add(no, 'T', t, holds(*[eq(v('%s.F%s01' % (t, two(r))), '+'.join(v('%s.F%s%s' % (t, two(r), two(c))) for c in range(2, 6)))
                                for r in range(1, 25)]),
            name + '：合计不等于中央财政、地方财政、单位自筹和其他资金之和', [(0, 'E', 'P')])
    adj, rec, bal, later, rbal = ('tBPDE%s' % two(6 * g + j) for j in (2, 3, 4, 5, 6))
    no += 1
    add(no, 'T', '%s,%s,%s' % (bal, adj, rec),
        holds(*[eq(v('%s.F01%s' % (bal, two(c))), '%s-%s' % (v('%s.F01%s' % (adj, two(c))), v('%s.F01%s' % (rec, two(c)))))
                for c in range(1, 6)]),
        ta + GROUPS[g] + '结余不等于预算调整数减财务验收认定支出', [(1, 'E', 'P')])
    no += 1
    add(no, 'T', '%s,%s,%s' % (rbal, bal, later),
        holds(*[eq(v('%s.F01%s' % (rbal, two(c))), '%s-%s' % (v('%s.F01%s' % (bal, two(c))), v('%s.F01%s' % (later, two(c)))))
                for c in range(1, 6)]),
        ta + GROUPS[g] + '认定结余不等于结余减财务验收认定后续支出', [(1, 'E', 'P')])
no += 1
add(no, 'T', 'tBPDE01F,tBPDE04,tBPDE10,tBPDE16',
    holds(*[eq(v('tBPDE01F.F%s' % two(15 + c)), '+'.join(v('%s.F01%s' % (t, two(c))) for t in ('tBPDE04', 'tBPDE10', 'tBPDE16')))
            for c in range(1, 6)]),
    ta + '总计的结余不等于三类单位之和', [(0, 'E', 'P')])
no += 1
add(no, 'T', 'tBPDE01F', holds(not_empty('tBPDE01F', 'C34')), '[项目（课题）财务验收结论表]尚未填写验收结论', [(0, 'E', 'P')])

# ---------------------------------------------------------------------------------------------
# Comparison of the audit module with income and expenditure ("XM"): the figures the audit copies.
no = 4000
for T in ('E', 'D'):
    for what, col, text in (('01', 'C03', '[项目(课题)基本情况表（表1）]承担单位名称与收支报表不一致'),
                            ('01', 'C18', '[项目(课题)基本情况表（表1）]项目（课题）负责人与收支报表不一致')):
        m, n = 'tBMD%s%s' % (T, what), 'tBND%s%s' % (T, what)
        no += 1
        add(no, 'T', '%s,%s' % (m, n), holds("coalesce(%s.%s,'') = coalesce(%s.%s,'')" % (m, col, n, col)), text, [(1, T, 'XM')])
    m, n = 'TBMD%s0' % T, 'TBND%s0' % T
    no += 1
    add(no, 'T', '%s,%s' % (m, n), holds(eq(v(m + '.F05'), v(n + '.F05')), eq(v(m + '.F06'), v(n + '.F06'))),
        '[封面]项目（课题）起止时间与收支报表不一致', [(1, T, 'XM')])
no += 1
add(no, 'T', 'tBMDE10,tBNDE10', holds(*[eq(v('tBMDE10.F%s' % two(k)), v('tBNDE10.F%s' % two(k))) for k in range(1, 5)]),
    '[项目（课题）资金来源及使用情况表（表2）]资金到位数与收支报表不一致', [(1, 'E', 'XM')])
for g in range(3):
    for k in range(3):
        t = two(4 * g + k + 1)
        m, n = 'tBMDF' + t, 'tBNDF' + t
        no += 1
        add(no, 'T', '%s,%s' % (m, n), holds(*[eq(v('%s.F01%s' % (m, two(c))), v('%s.F01%s' % (n, two(c)))) for c in range(1, 6)]),
            '[项目（课题）分年度支出情况表（表5）]' + GROUPS[g] + AMOUNTS[k] + '与收支报表不一致', [(1, 'F', 'XM')])

# Comparison of acceptance with audit ("XP" + level letter): 附表2 over the subtree against the
# audited yearly figures of the same projects.
no = 4100
for L in 'ABCDE':
    for g in range(3):
        for j, k in ((1, 1), (2, 2), (3, 3)):
            view = 'vBP2_%s_%s' % (two(6 * g + j), L)
            yearly = 'tBMDF%s' % two(4 * g + k)
            # The subtree as a range of IDs, which the table's key serves (IDs are ASCII).
            audited = ("(select coalesce(sum(y.F0101),0) from %s y where y.sProjID >= %s.sProjID "
                       "and y.sProjID < %s.sProjID || char(1114111) and y.iYear<>0)" % (yearly, view, view))
            no += 1
            add(no, 'T', view, holds(eq(v(view + '.F0101'), audited)),
                ta + GROUPS[g] + PA[j - 1] + '合计与审计报表不一致', [(1, L, 'XP' + L)])


def write(name, header, rows):
    with open(os.path.join(OUT, name), 'w', encoding='utf-8') as f:
        f.write('\t'.join(header) + '\n')
        for r in rows:
            f.write('\t'.join(str(x) for x in r) + '\n')


write('tRelation.tsv', ['iVerifyNo', 'sVerifyType', 'sTableName', 'sRelations', 'sCondition', 'sExplanation'], rules)
write('tRelationUse.tsv', ['iVerifyNo', 'iVerifyIntension', 'iProjIDLevel', 'sProjType', 'sModuleCode'], uses)
print(len(rules), 'rules,', len(uses), 'uses')
