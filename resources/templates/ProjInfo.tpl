# Export of the project list: the title row and the twelve column captions; the list rows are
# appended below the last row.
template ProjInfo.cll path=cell/projinfo.cll dictionary=0
sheet 项目列表
size 12 2
widths 22 22 30 8 10 10 10 30 12 36 36 36
height 1 36
height 2 28
text 1 1 "项目（课题）列表" span=12,1 style=title align=center
text 1 2 "编号" style=head align=center
text 2 2 "原编号" style=head align=center
text 3 2 "名称" style=head align=center
text 4 2 "级别" style=head align=center
text 5 2 "保密级别" style=head align=center
text 6 2 "开始年份" style=head align=center
text 7 2 "结束年份" style=head align=center
text 8 2 "承担单位" style=head align=center
text 9 2 "负责人" style=head align=center
text 10 2 "收支情况" style=head align=center
text 11 2 "审计报告" style=head align=center
text 12 2 "验收报告" style=head align=center
